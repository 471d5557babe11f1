// A journalled save killed at every moment. A writer process makes one save
// in the record screens' order (begin, locks, before-images, changes,
// commit) on two tables added to a demo directory, JCRA and JCRB (JCRB
// indexed on ID): record 2 of JCRA edited twice, record 3 of JCRB edited
// (its key too), record 4 of JCRA deleted, and a record appended to JCRB
// under the file lock.
//
//   every write point: a file system that sends SIGKILL to the writer at its
//     k-th mutating call (write, create, truncate, rename, unlink), once just
//     before the call and once just after, for every call of the save;
//   random times: the writer killed after a random delay (seed printed).
//
// After every kill VARMOLT starts headless on the directory (Esc, Enter; exit
// 0), which rolls the journal back. Then python3-dbfread must read both
// tables exactly as before the save or as after it (fields and deletion
// flags), the index must agree with its table (a seek of each live key
// finds its record, an ordered walk visits each live record once), no
// journal may remain, and the mutex must be free.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/journal.h"
#include "framework/services/journal_file.h"
#include "framework/services/journal_recovery.h"
#include "framework/services/locking.h"
#include "framework/services/service_fixture.h"
#include "framework/services/table_access.h"
#include "statements/shell/program_support.h"
#include "xbase/clock.h"
#include "xbase/compile.h"
#include "xbase/table/table_fixtures.h"

namespace services {
namespace {

namespace fs = std::filesystem;
using xb::table::WorkArea;

// The machine's file system, killing its process at the k-th mutating call
// once counting has begun.
class KillingFileSystem final : public xb::PosixFileSystem {
 public:
  KillingFileSystem(long k, bool after) : k_(k), after_(after) {}
  void start() { counting_ = true; }
  long calls() const { return calls_; }

  template <class Fn>
  auto around(bool mutating, Fn&& fn) {
    const bool hit = counting_ && mutating && ++calls_ == k_;
    if (hit && !after_) ::kill(::getpid(), SIGKILL);
    auto r = fn();
    if (hit && after_) ::kill(::getpid(), SIGKILL);
    return r;
  }

  int open(const std::string& path, int flags, unsigned mode) override {
    const bool creates = (flags & (O_CREAT | O_TRUNC)) != 0;
    return around(creates, [&] { return PosixFileSystem::open(path, flags, mode); });
  }
  long pwrite(int fd, const void* buf, std::size_t n, std::int64_t offset) override {
    return around(true, [&] { return PosixFileSystem::pwrite(fd, buf, n, offset); });
  }
  long write(int fd, const void* buf, std::size_t n) override {
    return around(true, [&] { return PosixFileSystem::write(fd, buf, n); });
  }
  int truncate(int fd, std::int64_t size) override {
    return around(true, [&] { return PosixFileSystem::truncate(fd, size); });
  }
  int unlink(const std::string& path) override {
    return around(true, [&] { return PosixFileSystem::unlink(path); });
  }
  int rename(const std::string& from, const std::string& to) override {
    return around(true, [&] { return PosixFileSystem::rename(from, to); });
  }

 private:
  long k_;
  bool after_;
  bool counting_ = false;
  long calls_ = 0;
};

const char* const kTouched[] = {"JCRA.DBF", "JCRB.DBF", "JCRB1.NTX"};

std::vector<xb::dbf::Field> crash_structure() {
  return {{"ID", 'C', 6, 0, 0}, {"VAL", 'N', 10, 2, 0}, {"TXT", 'C', 20, 0, 0}, {"ZI", 'D', 8, 0, 0},
          {"OK", 'L', 1, 0, 0}, {"NB_UPD", 'N', 3, 0, 0}};
}

// Adds the two tables and their catalog entries to a demo directory, under
// two aliases the program declares and the demo does not use.
void add_tables(const std::string& data) {
  for (const char* name : {"JCRA", "JCRB"}) {
    xb::testing::build_table(data + name + ".DBF", crash_structure(), "MK", [&](WorkArea& a) {
      for (int n = 1; n <= 6; ++n) {
        a.append();
        testing::put(a, "ID", xb::Value(std::string(1, name[3]) + std::to_string(n * 10)));
        testing::put(a, "VAL", xb::Value(n * 1.25));
        testing::put(a, "TXT", xb::Value("rind " + std::to_string(n)));
        testing::put(a, "ZI", xb::Value(xb::Date::from_ymd(2020, 1, n)));
        testing::put(a, "OK", xb::Value(n % 2 == 0));
        testing::put(a, "NB_UPD", xb::Value(n));
      }
      if (name[3] == 'B') {
        xb::table::IndexSpec s;
        s.path = data + "JCRB1.NTX";
        s.key = "ID";
        ASSERT_TRUE(a.create_index(s));
      }
    });
  }
  ASSERT_TRUE(xb::testing::use(data + "FILES.DBF", "CAT"));
  WorkArea& c = xb::table::current_table();
  for (const char* row : {"bdx", "bsx"}) {
    const bool indexed = row[1] == 's';
    c.append();
    testing::put(c, "ALIAS", xb::Value(row));
    testing::put(c, "NAME", xb::Value(indexed ? "JCRB" : "JCRA"));
    testing::put(c, "USER", xb::Value(indexed ? "Proba B" : "Proba A"));
    if (indexed) {
      testing::put(c, "INDF1", xb::Value("JCRB1"));
      testing::put(c, "INDK1", xb::Value("ID"));
    }
  }
  xb::table::work_areas().close_all();
}

void set(const char* field, const xb::Value& v) {
  WorkArea& a = xb::table::current_table();
  a.put(a.field_index(field), v);
}

// The save, in the record screens' order. `tag` marks what it writes.
void journalled_save(const std::string& tag, KillingFileSystem* counter) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  if (counter) counter->start();
  if (!begin_journalled_save("JUR_B").value_or(false)) ::_exit(3);
  if (!H_USEALIAS(xb::Value(xb::make_array({xb::Value("bdx"), xb::Value("bsx")})), nullptr)) ::_exit(4);
  for (const char* alias : {"bdx", "bsx"}) {
    w.select(w.number_of(alias));
    if (!H_FILLOCK()) ::_exit(5);
  }
  WorkArea& a = *w.find(w.number_of("bdx"));
  WorkArea& b = *w.find(w.number_of("bsx"));
  w.select(a.number());
  H_WRITETRANSACTION("bdx", 2, "E");
  a.go_to(2);
  set("VAL", xb::Value(-99.5));
  set("TXT", xb::Value("prima " + tag));
  a.flush();
  H_WRITETRANSACTION("bdx", 2, "E");
  a.go_to(2);
  set("TXT", xb::Value("a doua " + tag));
  set("ZI", xb::Value(xb::Date()));
  set("OK", xb::Value(true));
  a.flush();
  w.select(b.number());
  H_WRITETRANSACTION("bsx", 3, "E");
  b.go_to(3);
  set("ID", xb::Value("Z" + tag.substr(0, 5)));
  set("VAL", xb::Value(0));
  b.flush();
  w.select(a.number());
  H_WRITETRANSACTION("bdx", 4, "D");
  a.go_to(4);
  a.remove();
  a.flush();
  w.select(b.number());
  H_WRITETRANSACTION("bsx", b.lastrec() + 1, "A");
  if (!b.append(false)) ::_exit(6);
  set("ID", xb::Value("N" + tag.substr(0, 5)));
  set("TXT", xb::Value("adaugat " + tag));
  b.flush();
  H_ENDTRANSACTION();
  H_CLOSEALIAS(xb::Value(), nullptr);
}

// The writer process: one save on `data`, killed as the file system says.
[[noreturn]] void writer(const std::string& data, long k, bool after, int ready_fd) {
  int code = 0;
  try {
    testing::ServiceRuntime t;
    auto owned = std::make_unique<KillingFileSystem>(k, after);
    KillingFileSystem* killing = owned.get();
    xb::rt().set_fs(std::move(owned));
    testing::answer_contention_quietly();
    load_catalog(data, "B");
    xb::rt().vars.declare_public("H_APPLCODE", xb::Value("B"));
    if (ready_fd >= 0) {
      const char r = 'R';
      (void)!::write(ready_fd, &r, 1);
    }
    journalled_save("T1", killing);
    if (ready_fd < 0) std::printf("%ld\n", killing->calls());
  } catch (...) {
    code = 2;
  }
  std::fflush(stdout);
  ::_exit(code);
}

int run_writer(const std::string& data, long k, bool after, int ready_fd = -1) {
  const pid_t pid = ::fork();
  if (pid == 0) writer(data, k, after, ready_fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// The independent reader: per table its live and its deleted records.
const char* kPythonRead = R"(import sys, dbfread
for d in sys.argv[1:]:
    out = []
    for name in ('JCRA', 'JCRB'):
        t = dbfread.DBF(d + '/' + name + '.DBF', load=True, char_decode_errors='strict')
        # A rolled-back append stays as a deleted record: absent. A blank
        # record past the count (an append killed before its count) is read
        # too, as the reader ignores the count: absent as well.
        live = [list(r.values()) for r in t.records if r['ID']]
        gone = [list(r.values()) for r in t.deleted if r['ID'] and not r['ID'].startswith('N')]
        blank = len(t.records) + len(t.deleted) - t.header.numrecords
        if blank not in (0, 1) or len(t.records) - len(live) != blank:
            live.append('count %d' % t.header.numrecords)
        out.append(repr(live) + repr(gone))
    print(d.rsplit('/', 1)[1], '|'.join(out))
)";

struct Check {
  int kills = 0;
  int failures = 0;
  std::vector<std::string> snapshots;
};

// The index against its table, through the table layer.
std::string index_disagreement(const std::string& data) {
  if (!xb::testing::use(data + "JCRB.DBF", "CHK", true, true, {data + "JCRB1.NTX"})) return "cannot open";
  WorkArea& b = xb::table::current_table();
  std::map<std::string, std::uint32_t> live;
  b.set_order(0);
  for (std::uint32_t n = 1; n <= b.lastrec(); ++n) {
    b.go_to(n);
    if (!b.deleted()) live[b.get(b.field_index("ID")).str()] = n;
  }
  b.set_order(1);
  std::string why;
  for (const auto& [key, n] : live) {
    if (!b.seek(xb::Value(key)) || b.recno() != n) why += " seek " + key;
  }
  std::multiset<std::uint32_t> walked;
  for (b.go_top(); !b.eof() && walked.size() <= b.lastrec(); b.skip(1)) {
    if (!b.deleted()) walked.insert(b.recno());
  }
  std::multiset<std::uint32_t> want;
  for (const auto& kv : live) want.insert(kv.second);
  if (walked != want) why += " walk";
  xb::table::work_areas().close_all();
  return why;
}

// After a kill: VARMOLT starts and ends, then the files are checked; the
// tables go to a snapshot for the independent reader.
void after_kill(const std::string& data, const std::string& snapshot_root, const std::string& label, Check& c) {
  ++c.kills;
  const shell::testing::Run run = shell::testing::run_headless(shell::testing::varmolt_binary(), {data}, "Esc\nEnter\n");
  EXPECT_EQ(run.code, 0) << label << "\n" << run.out << run.dump;
  EXPECT_FALSE(fs::exists(data + "JURNAL/JUR_B.JUR")) << label;
  {
    testing::answer_contention_quietly();
    EXPECT_TRUE(xb::testing::use(data + "JURNAL/JUR_B.DBF", "MUTEX", false)) << label;  // the mutex is free
    xb::table::work_areas().close_all();
  }
  std::string why;
  try {
    why = index_disagreement(data);
  } catch (const xb::ErrorException& e) {
    why = "table layer: " + e.error.summary();
    xb::table::work_areas().close_all();
  }
  EXPECT_EQ(why, "") << label;
  c.failures += run.code != 0 || !why.empty();
  const std::string snap = snapshot_root + "/" + label;
  fs::create_directories(snap);
  for (const char* f : {"JCRA.DBF", "JCRB.DBF"}) fs::copy_file(data + f, snap + "/" + f);
  c.snapshots.push_back(snap);
}

void reset(const std::string& pristine, const std::string& data) {
  for (const char* f : kTouched) fs::copy_file(pristine + f, data + f, fs::copy_options::overwrite_existing);
  for (const char* f : {"JURNAL/JUR_B.JUR", "JURNAL/JUR_B.JU~"}) fs::remove(data + f);
}

int random_kills() {
  const char* e = std::getenv("VARMOLT_CRASH_KILLS");
  return e && std::atoi(e) > 0 ? std::atoi(e) : 30;
}

TEST(JournalCrash, AKilledSaveIsWholeOrAbsentAfterTheNextStart) {
  testing::ServiceRuntime t;
  xb::testing::TempDir dir;
  const std::string data = dir.path + "/demo/";
  const std::string pristine = dir.path + "/pristine/";
  ASSERT_TRUE(shell::testing::make_demo(dir.path + "/demo"));
  add_tables(data);
  fs::create_directories(pristine);
  for (const char* f : kTouched) fs::copy_file(data + f, pristine + f);
  const std::string snapshots = dir.path + "/snapshots";
  fs::create_directories(snapshots + "/before");
  fs::create_directories(snapshots + "/after");
  for (const char* f : {"JCRA.DBF", "JCRB.DBF"}) fs::copy_file(data + f, snapshots + "/before/" + f);

  // The save once, whole: how many mutating calls it makes, and how long
  // it takes (the random kills fall within that time).
  const auto began = std::chrono::steady_clock::now();
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    writer(data, 0, false, -1);
  }
  ::close(out[1]);
  char buf[64] = {};
  const long n = ::read(out[0], buf, sizeof buf - 1);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const long calls = n > 0 ? std::atol(buf) : 0;
  const long save_us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began).count();
  ASSERT_GT(calls, 10);
  for (const char* f : {"JCRA.DBF", "JCRB.DBF"}) fs::copy_file(data + f, snapshots + "/after/" + f);
  EXPECT_EQ(index_disagreement(data), "");

  Check c;
  // (a) Every write point, before and after the call.
  for (long k = 1; k <= calls; ++k) {
    for (bool after : {false, true}) {
      reset(pristine, data);
      const int r = run_writer(data, k, after);
      EXPECT_EQ(r, -SIGKILL) << "call " << k;
      after_kill(data, snapshots, "k" + std::to_string(k) + (after ? "a" : "b"), c);
    }
  }
  // (b) Random times.
  const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::printf("random kills: seed %u\n", seed);
  std::fflush(stdout);  // not again from the writers
  std::mt19937 rng(seed);
  for (int i = 0; i < random_kills(); ++i) {
    reset(pristine, data);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t w = ::fork();
    if (w == 0) writer(data, 0, false, ready[1]);
    ::close(ready[1]);
    char r = 0;
    (void)!::read(ready[0], &r, 1);
    ::close(ready[0]);
    ::usleep(static_cast<useconds_t>(rng() % static_cast<unsigned>(save_us + 1)));
    ::kill(w, SIGKILL);
    ::waitpid(w, &status, 0);
    after_kill(data, snapshots, "r" + std::to_string(i), c);
  }

  // The independent reader: every snapshot reads as before or as after.
  xb::testing::write_bytes(snapshots + "/read.py", kPythonRead);
  std::string command = "/usr/bin/python3 " + snapshots + "/read.py " + snapshots + "/before " + snapshots + "/after";
  for (const std::string& s : c.snapshots) command += " " + s;
  std::istringstream lines(xb::testing::run_command(command + " 2>&1"));
  std::map<std::string, std::string> read;
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t space = line.find(' ');
    ASSERT_NE(space, std::string::npos) << line;
    read[line.substr(0, space)] = line.substr(space + 1);
  }
  ASSERT_EQ(read.size(), c.snapshots.size() + 2);
  ASSERT_NE(read["before"], read["after"]);
  int befores = 0, afters = 0;
  for (const std::string& s : c.snapshots) {
    const std::string name = s.substr(s.rfind('/') + 1);
    const std::string& got = read[name];
    befores += got == read["before"];
    afters += got == read["after"];
    EXPECT_TRUE(got == read["before"] || got == read["after"]) << name << ": " << got;
  }
  std::printf("kills %d (%ld write points): %d before the save, %d after it, %d failed checks\n", c.kills, calls,
              befores, afters, c.failures);
  EXPECT_GT(afters, 0);
  EXPECT_GT(befores, 0);
}

// ---- Two stations ----

// One save of a station: its own record of each table edited and a record
// appended to the indexed one, all tagged "station-number".
void tagged_save(const std::string& station, int number) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  const std::optional<bool> begun = begin_journalled_save("JUR_B");
  if (!begun) ::_exit(7);   // the mutex was not free in time
  if (!*begun) ::_exit(8);  // a begin answered false
  if (!H_USEALIAS(xb::Value(xb::make_array({xb::Value("bdx"), xb::Value("bsx")})), nullptr)) ::_exit(4);
  char tag[16];
  std::snprintf(tag, sizeof tag, "%s-%06d", station.c_str(), number);
  const std::uint32_t own = station == "01" ? 1 : 2;
  WorkArea& a = *w.find(w.number_of("bdx"));
  WorkArea& b = *w.find(w.number_of("bsx"));
  w.select(a.number());
  if (!H_FILLOCK()) ::_exit(5);
  w.select(b.number());
  if (!H_FILLOCK()) ::_exit(5);
  w.select(a.number());
  H_WRITETRANSACTION("bdx", own, "E");
  a.go_to(own);
  set("TXT", xb::Value(std::string(tag)));
  a.flush();
  w.select(b.number());
  H_WRITETRANSACTION("bsx", own + 2, "E");
  b.go_to(own + 2);
  set("TXT", xb::Value(std::string(tag)));
  b.flush();
  H_WRITETRANSACTION("bsx", b.lastrec() + 1, "A");
  if (!b.append(false)) ::_exit(6);
  set("ID", xb::Value("N" + std::string(tag).substr(0, 2) + std::string(tag).substr(6)));
  set("TXT", xb::Value(std::string(tag)));
  b.flush();
  H_ENDTRANSACTION();
  H_CLOSEALIAS(xb::Value(), nullptr);
}

// A station: saves numbered from `first` until killed or `last`.
[[noreturn]] void station_loop(const std::string& data, const std::string& station, int first, int last,
                               int notes_fd) {
  int code = 0;
  try {
    ::setenv("STATION", station.c_str(), 1);
    testing::ServiceRuntime t;
    t.runtime.set_clock(std::make_unique<xb::RealClock>());  // waits for the other station are real
    testing::answer_contention_quietly();
    load_catalog(data, "B");
    xb::rt().vars.declare_public("H_APPLCODE", xb::Value("B"));
    for (int n = first; n <= last; ++n) {
      tagged_save(station, n);
      char note[32];
      const int len = std::snprintf(note, sizeof note, "%s %d\n", station.c_str(), n);
      (void)!::write(notes_fd, note, static_cast<std::size_t>(len));
    }
  } catch (...) {
    code = 2;
  }
  ::_exit(code);
}

TEST(JournalCrash, TwoStationsKilledAndRestarted) {
  testing::ServiceRuntime t;
  xb::testing::TempDir dir;
  const std::string data = dir.path + "/demo/";
  ASSERT_TRUE(shell::testing::make_demo(dir.path + "/demo"));
  add_tables(data);
  const std::string notes = dir.path + "/notes";
  const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::printf("two stations: seed %u\n", seed);
  std::fflush(stdout);
  std::mt19937 rng(seed);
  const int kLast = 1000000;
  std::map<std::string, pid_t> running;
  std::map<std::string, int> next = {{"01", 1}, {"02", 1}};
  auto start = [&](const std::string& station) {
    const int fd = ::open(notes.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const pid_t pid = ::fork();
    if (pid == 0) station_loop(data, station, next[station], kLast, fd);
    ::close(fd);
    running[station] = pid;
  };
  // Which saves each station finished (noted after its commit).
  auto finished = [&] {
    std::map<std::string, int> last = {{"01", 0}, {"02", 0}};
    std::istringstream in(xb::testing::read_bytes(notes));
    std::string st;
    int n = 0;
    while (in >> st >> n) last[st] = std::max(last[st], n);
    return last;
  };
  start("01");
  start("02");
  int kills = 0, journals = 0;
  for (int round = 0; round < 25; ++round) {
    ::usleep(static_cast<useconds_t>(20000 + rng() % 60000));
    const std::string victim = rng() % 2 ? "01" : "02";
    ::kill(running[victim], SIGKILL);
    int status = 0;
    ::waitpid(running[victim], &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << victim << " ended by itself: " << WEXITSTATUS(status);
    ++kills;
    // The journal at the kill: one save of one station.
    const std::optional<std::string> journal = journal::read_all(data + "JURNAL/JUR_B.JUR");
    if (journal) {
      ++journals;
      const std::optional<journal::Contents> c = journal::parse(*journal);
      if (c) {
        EXPECT_TRUE(c->header.station.substr(0, 2) == "01" || c->header.station.substr(0, 2) == "02");
        EXPECT_LE(c->records.size(), 3u);
      }
    }
    // The victim starts again after its last finished save; no number it
    // may have used is used again.
    next[victim] = std::max(finished()[victim] + 2, next[victim] + 1);
    start(victim);
  }
  for (auto& [station, pid] : running) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << station << " ended by itself: " << WEXITSTATUS(status);
  }
  // The next start rolls back whatever the last kills left.
  const shell::testing::Run run = shell::testing::run_headless(shell::testing::varmolt_binary(), {data}, "Esc\nEnter\n");
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_FALSE(fs::exists(data + "JURNAL/JUR_B.JUR"));
  EXPECT_EQ(index_disagreement(data), "");
  // Every save whole or not at all: each station's edited records carry the
  // same tag, and its appended records are those of saves up to that tag,
  // each once, the tag's own among them.
  const std::map<std::string, int> done = finished();
  ASSERT_TRUE(xb::testing::use(data + "JCRA.DBF", "A", false, true));
  WorkArea& a = xb::table::current_table();
  std::map<std::string, std::string> edited;
  for (std::uint32_t n : {1u, 2u}) {
    a.go_to(n);
    edited[n == 1 ? "01" : "02"] = a.get(a.field_index("TXT")).str();
  }
  xb::table::work_areas().close_all();
  ASSERT_TRUE(xb::testing::use(data + "JCRB.DBF", "B", false, true));
  WorkArea& b = xb::table::current_table();
  std::map<std::string, std::set<int>> appended;
  int twice = 0;
  for (std::uint32_t n = 1; n <= b.lastrec(); ++n) {
    b.go_to(n);
    const std::string txt = b.get(b.field_index("TXT")).str();
    if (n == 3 || n == 4) {
      const std::string& tag = edited[n == 3 ? "01" : "02"];
      EXPECT_EQ(rtrim(txt), tag.substr(0, 2) == (n == 3 ? "01" : "02") ? rtrim(tag) : "rind " + std::to_string(n))
          << "record " << n;
    } else if (n > 6 && !b.deleted()) {
      twice += !appended[txt.substr(0, 2)].insert(std::atoi(txt.substr(3, 6).c_str())).second;
    }
  }
  xb::table::work_areas().close_all();
  EXPECT_EQ(twice, 0);
  int saves = 0;
  for (const char* station : {"01", "02"}) {
    const std::string& tag = edited[station];
    const int last = tag.size() >= 9 && tag.substr(0, 2) == station ? std::atoi(tag.substr(3, 6).c_str()) : 0;
    EXPECT_GE(last, done.at(station)) << station;
    if (last > 0) {
      EXPECT_TRUE(appended[station].count(last)) << station << " " << last;
    }
    for (int n : appended[station]) EXPECT_LE(n, last) << station;
    saves += static_cast<int>(appended[station].size());
  }
  std::printf("two stations: %d kills, %d journals caught at a kill, %d saves kept\n", kills, journals, saves);
  EXPECT_GT(saves, 0);
}

}  // namespace
}  // namespace services
