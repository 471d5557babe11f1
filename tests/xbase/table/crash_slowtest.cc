// A writer killed at random moments. A child process appends records and
// updates fields and memos (in place and growing) of a table with two
// indexes, in shared or exclusive mode, and notes each operation once it is
// done; the test kills it with SIGKILL after a random few milliseconds and
// then checks the files with the table layer and with python3-dbfread:
// every record wholly its old or its new version (memo included) once the
// next station has opened the table (a record across a page of the file
// can be left half written by a kill; the next open completes it from the
// writer's intent) and for a station reading without locks before that, the count covering exactly the records, nothing that
// was noted lost, and every index equal to a sorted scan of the table or
// reported as damaged. dbfread reads the files both as the kill left them
// and after the next open.
//
// About 200 kills by default; VARMOLT_CRASH_KILLS=n runs more by hand.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/errors.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::field;
using ::xb::testing::read_bytes;
using ::xb::testing::run_command;
using ::xb::testing::set_field;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;
using ::xb::testing::write_bytes;

constexpr std::uint32_t kMaxRecords = 1200;  // then only updates
constexpr int kFreshEvery = 50;              // kills before a new table (so splits keep coming)

// ---- What a record holds: every part follows from its number and version ----

std::string id_text(std::uint32_t n) {
  char b[16];
  std::snprintf(b, sizeof b, "R%07u", n);
  return b;
}
std::string key_text(std::uint32_t n, std::uint32_t ver) {
  char b[16];
  std::snprintf(b, sizeof b, "%010llu", (n * 2654435761ULL + ver * 40503ULL) % 4294967291ULL);
  return b;
}
char letter(std::uint32_t n, std::uint32_t ver) { return static_cast<char>('a' + (n + ver) % 26); }
std::string pad_text(std::uint32_t n, std::uint32_t ver) {
  char b[16];
  std::snprintf(b, sizeof b, "%08u", ver);
  return b + std::string(192, letter(n, ver));
}
std::string memo_text(std::uint32_t n, std::uint32_t ver) {
  char b[32];
  std::snprintf(b, sizeof b, "%07u:%06u|", n, ver);
  const std::size_t length = 50 + (n * 7 + ver * 131) % 1400;
  std::string s = b;
  s.resize(length, letter(n, ver));
  return s;
}

// The same rules for the independent reader.
const char* kPythonCheck = R"(import sys, dbfread
def key(n, v): return '%010d' % ((n * 2654435761 + v * 40503) % 4294967291)
def letter(n, v): return chr(ord('a') + (n + v) % 26)
def memo(n, v):
    s = '%07d:%06d|' % (n, v)
    length = 50 + (n * 7 + v * 131) % 1400
    return (s + letter(n, v) * length)[:length]
for d in sys.argv[1:]:
    t = dbfread.DBF(d + '/CRASH.DBF', load=False, char_decode_errors='strict')
    live = bad = spanning = 0
    for r in t:
        live += 1
        if not r['ID'] and r['VER'] is None and not r['NOTE']:
            continue
        v = r['VER']
        n = int(r['ID'][1:]) if r['ID'][:1] == 'R' and r['ID'][1:].isdigit() else 0
        ok = (n > 0 and v is not None and r['KEY'] == key(n, v)
              and r['PAD'] == '%08d' % v + letter(n, v) * 192 and r['NOTE'] == memo(n, v))
        bad += not ok
        start = t.header.headerlen + (n - 1) * t.header.recordlen
        spanning += not ok and n > 0 and start // 4096 != (start + t.header.recordlen - 1) // 4096
    deleted = sum(1 for r in t.deleted)
    print(d.rsplit('/', 1)[1], t.header.numrecords, live, deleted, bad, spanning)
)";

std::vector<dbf::Field> structure() {
  return {{"ID", 'C', 8, 0}, {"VER", 'N', 8, 0}, {"KEY", 'C', 10, 0}, {"PAD", 'C', 200, 0}, {"NOTE", 'M', 10, 0}};
}
const char* const kIndexes[] = {"BYKEY", "BYID"};
const char* const kKeys[] = {"KEY", "ID"};

// Builds both indexes from the table open in the current area, and closes it.
void make_indexes(const TempDir& dir) {
  for (int i = 0; i < 2; ++i) {
    IndexSpec s;
    s.path = dir.file(kIndexes[i]);
    s.key = kKeys[i];
    s.additive = true;
    EXPECT_TRUE(current_table().create_index(s));
  }
  work_areas().close_all();
}

void make_fresh(const TempDir& dir) {
  ASSERT_TRUE(create_table(dir.file("CRASH.DBF"), structure()));
  ASSERT_TRUE(::xb::testing::use(dir.file("CRASH.DBF")));
  make_indexes(dir);
}

bool open_crash(const TempDir& dir, bool shared, bool readonly, bool indexes) {
  std::vector<std::string> files;
  if (indexes) {
    for (const char* name : kIndexes) files.push_back(dir.file(std::string(name) + ".NTX"));
  }
  return ::xb::testing::use(dir.file("CRASH.DBF"), "CRASH", shared, readonly, files);
}

void put_version(std::uint32_t n, std::uint32_t ver) {
  set_field("VER", Value(static_cast<double>(ver)));
  set_field("KEY", Value(key_text(n, ver)));
  set_field("PAD", Value(pad_text(n, ver)));
  set_field("NOTE", Value(memo_text(n, ver)));
}

// The child: operations until it is killed; each one noted in `log` when done.
[[noreturn]] void writer(const TempDir& dir, bool shared, int ready_fd, int log_fd, unsigned seed) {
  int status = 0;
  try {
    Runtime runtime;
    RuntimeScope scope(runtime);
    if (!open_crash(dir, shared, false, true)) ::_exit(3);
    WorkArea& a = current_table();
    std::mt19937 rng(seed);
    const char ready = 'R';
    (void)!::write(ready_fd, &ready, 1);
    for (int op = 0; op < 200000; ++op) {
      const std::uint32_t count = a.lastrec();
      char note[64];
      if (count < kMaxRecords && (count == 0 || rng() % 100 < 40)) {
        if (!a.append()) ::_exit(4);
        const std::uint32_t n = a.recno();
        set_field("ID", Value(id_text(n)));
        put_version(n, 0);
        a.unlock();  // writes the record (exclusive opens too)
        std::snprintf(note, sizeof note, "%u 0\n", n);
      } else {
        const std::uint32_t n = 1 + rng() % count;
        a.go_to(n);
        if (shared && !a.lock_record(0, true)) ::_exit(5);
        const bool blank = field("ID").str() == std::string(8, ' ');
        const std::uint32_t ver = blank ? 0 : static_cast<std::uint32_t>(field("VER").num()) + 1;
        if (blank) set_field("ID", Value(id_text(n)));
        put_version(n, ver);
        a.unlock();
        std::snprintf(note, sizeof note, "%u %u\n", n, ver);
      }
      (void)!::write(log_fd, note, std::strlen(note));
    }
  } catch (const ErrorException& e) {
    std::fprintf(stderr, "writer: %s\n", e.error.summary().c_str());
    status = 2;
  }
  ::_exit(status);
}

struct Counts {
  int kills = 0;
  int torn = 0;           // records neither wholly old nor wholly new
  int torn_spanning = 0;  // of which crossing a 4 KiB page of the file (see the test's note)
  int torn_unlocked = 0;  // records a reader without locks saw half written right after the kill
  int lost = 0;           // noted versions not found
  int lost_keys = 0;      // entries of the sorted scan missing from an index walk
  int undetected = 0;     // indexes that differ from the scan without an error
  int detected = 0;       // indexes reported damaged (by the next open, or by the checks)
  int blank = 0;          // appended records the writer was killed before filling
  int uncounted = 0;      // appends killed before their count: bytes past the counted records
  int left_uncounted = 0; // of which still there after the next open
  int pending = 0;        // kills that left an intent or such bytes (the next open completes or cuts them)
  int table_errors = 0;   // the table layer refused the table
  int python_bad = 0;     // records (or counts) the independent reader disagrees with
  int python_runs = 0;
  int python_raw_torn = 0;   // records it reads half written right after a kill (completed by the next open)
  int python_raw_behind = 0; // snapshots where it reads a deleted record behind the count
};

// Reads the notes written since `offset` (whole lines only) into `done`.
void read_notes(const std::string& path, std::size_t& offset, std::map<std::uint32_t, std::uint32_t>& done) {
  const std::string all = read_bytes(path);
  const std::size_t end = all.rfind('\n');
  if (end == std::string::npos || end + 1 <= offset) return;
  std::istringstream in(all.substr(offset, end + 1 - offset));
  offset = end + 1;
  std::uint32_t n = 0, ver = 0;
  while (in >> n >> ver) done[n] = std::max(done.count(n) ? done[n] : 0u, ver);
}

// Whether the table file holds bytes past its counted records and end mark.
bool past_count(const TempDir& dir) {
  const std::string b = read_bytes(dir.file("CRASH.DBF"));
  const auto* p = reinterpret_cast<const std::uint8_t*>(b.data());
  const std::uint64_t end = dbf::get16(p + 8) + static_cast<std::uint64_t>(dbf::get32(p + 4)) * dbf::get16(p + 10);
  return b.size() > end + 1;
}

bool intent_pending(const TempDir& dir) {
  const std::string j = read_bytes(dir.file("CRASH.DBJ"));
  for (std::size_t at = 0; at + 4 <= std::min<std::size_t>(j.size(), 4096); at += 32) {
    if (j.compare(at, 4, std::string(4, '\0')) != 0) return true;
  }
  return false;
}

// Whether the current record (number n) is wholly one version, or the
// blank record of an append killed before its fields were set.
bool whole(std::uint32_t n) {
  const std::string id = field("ID").str();
  if (id == std::string(8, ' '))
    return field("VER").num() == 0 && field("KEY").str() == std::string(10, ' ') && field("NOTE").str().empty();
  const std::uint32_t ver = static_cast<std::uint32_t>(field("VER").num());
  return id == id_text(n) && field("KEY").str() == key_text(n, ver) && field("PAD").str() == pad_text(n, ver) &&
         field("NOTE").str() == memo_text(n, ver);
}

// A station that reads without any lock right after the kill, before anyone
// completes what the kill left: every record read alone, then in a sweep.
// Returns the records it saw half written.
int torn_for_unlocked_reader(const TempDir& dir) {
  int torn = 0;
  try {
    if (!open_crash(dir, true, true, false)) return 1;
    WorkArea& a = current_table();
    const std::uint32_t count = a.lastrec();
    for (std::uint32_t n = 1; n <= count; ++n) {
      a.go_to(n);
      torn += !whole(n);
    }
    for (a.go_top(); !a.eof(); a.skip(1)) torn += !whole(a.recno());
  } catch (const ErrorException& e) {
    ADD_FAILURE() << "unlocked reader: " << e.error.summary();
    ++torn;
  }
  work_areas().close_all();
  return torn;
}

// The check after a kill, with the table layer (after the next open).
// Returns whether bytes are still past the count.
bool check(const TempDir& dir, const std::map<std::uint32_t, std::uint32_t>& done, Counts& c) {
  // Records: wholly one version, counted exactly, nothing noted lost.
  std::vector<std::vector<std::pair<std::string, std::uint32_t>>> expected(2);
  std::uint32_t count = 0;
  bool uncounted = false;
  try {
    if (!open_crash(dir, false, true, false)) {
      ++c.table_errors;
      return false;
    }
    WorkArea& a = current_table();
    count = a.lastrec();
    for (std::uint32_t n = 1; n <= count; ++n) {
      a.go_to(n);
      const std::string id = field("ID").str();
      expected[0].emplace_back(field("KEY").str(), n);
      expected[1].emplace_back(id, n);
      const auto noted = done.find(n);
      if (!whole(n)) {
        ++c.torn;
        const dbf::Header& h = a.dbf().header();
        const std::int64_t start = h.header_length + static_cast<std::int64_t>(n - 1) * h.record_length;
        c.torn_spanning += start / 4096 != (start + h.record_length - 1) / 4096;
      }
      if (id == std::string(8, ' ')) {
        if (noted != done.end()) ++c.lost;
        ++c.blank;
        continue;
      }
      const std::uint32_t ver = static_cast<std::uint32_t>(field("VER").num());
      if (noted != done.end() && ver < noted->second) ++c.lost;
    }
    for (const auto& [n, ver] : done) {
      if (n > count) ++c.lost;
    }
    uncounted = past_count(dir);
    c.left_uncounted += uncounted;
    work_areas().close_all();
  } catch (const ErrorException& e) {
    ADD_FAILURE() << "table: " << e.error.summary();
    ++c.table_errors;
    work_areas().close_all();
    return false;
  }
  // Each index against the sorted scan; damaged ones are built again.
  bool rebuild = false;
  for (int i = 0; i < 2; ++i) {
    std::sort(expected[static_cast<std::size_t>(i)].begin(), expected[static_cast<std::size_t>(i)].end());
    std::vector<std::pair<std::string, std::uint32_t>> walk;
    try {
      const std::vector<std::string> files = {dir.file(std::string(kIndexes[i]) + ".NTX")};
      if (!::xb::testing::use(dir.file("CRASH.DBF"), "CRASH", false, true, files)) {
        ++c.detected;
        rebuild = true;
        continue;
      }
      WorkArea& a = current_table();
      for (a.go_top(); !a.eof() && walk.size() <= count; a.skip(1)) walk.emplace_back(a.current_key(1), a.recno());
      work_areas().close_all();
    } catch (const ErrorException& e) {
      work_areas().close_all();
      ++c.detected;
      rebuild = true;
      continue;
    }
    if (walk != expected[static_cast<std::size_t>(i)]) {
      ++c.undetected;
      rebuild = true;
      std::vector<std::pair<std::string, std::uint32_t>> sorted_walk = walk;
      std::sort(sorted_walk.begin(), sorted_walk.end());
      std::vector<std::pair<std::string, std::uint32_t>> missing;
      std::set_difference(expected[static_cast<std::size_t>(i)].begin(), expected[static_cast<std::size_t>(i)].end(),
                          sorted_walk.begin(), sorted_walk.end(), std::back_inserter(missing));
      c.lost_keys += static_cast<int>(missing.size());
    }
  }
  if (rebuild) {
    // Made again from the table (a damaged index may refuse to open).
    EXPECT_TRUE(open_crash(dir, false, false, false));
    make_indexes(dir);
  }
  return uncounted;
}

int kill_count() {
  const char* e = std::getenv("VARMOLT_CRASH_KILLS");
  return e && std::atoi(e) > 0 ? std::atoi(e) : 200;
}

TEST(TableCrash, KilledWriterLeavesWholeRecordsCountsAndIndexes) {
  TestRuntime t;
  TempDir dir;
  TempDir snapshots;
  Counts c;
  std::map<std::uint32_t, std::uint32_t> done;
  std::size_t offset = 0;
  std::mt19937 rng(20261212);
  std::vector<std::string> snapshot_dirs;
  const int kills = kill_count();
  for (int k = 0; k < kills; ++k) {
    if (k % kFreshEvery == 0) {
      make_fresh(dir);
      done.clear();
      ::unlink(dir.file("NOTES").c_str());
      offset = 0;
    }
    const bool shared = k % 2 == 0;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const int log_fd = ::open(dir.file("NOTES").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(log_fd, 0);
    const pid_t pid = ::fork();
    if (pid == 0) writer(dir, shared, ready[1], log_fd, static_cast<unsigned>(rng()));
    ::close(ready[1]);
    ::close(log_fd);
    char r = 0;
    const bool started = ::read(ready[0], &r, 1) == 1;
    ::close(ready[0]);
    if (started) ::usleep(static_cast<useconds_t>(rng() % 15000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(started) << "the writer did not start (kill " << k << ")";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << WEXITSTATUS(status);
    ++c.kills;
    read_notes(dir.file("NOTES"), offset, done);
    // The files as the kill left them, for the independent reader.
    const bool uncounted = past_count(dir);
    const bool pending = uncounted || intent_pending(dir);
    c.uncounted += uncounted;
    c.pending += pending;
    auto take_snapshot = [&](const std::string& name) {
      const std::string snap = snapshots.file(name + std::to_string(k));
      std::filesystem::create_directories(snap);
      for (const char* f : {"CRASH.DBF", "CRASH.DBT"}) std::filesystem::copy_file(dir.file(f), snap + "/" + f);
      snapshot_dirs.push_back(snap);
    };
    const bool snapshot = k % 10 == 9 || pending;
    if (snapshot) take_snapshot("raw");
    c.torn_unlocked += torn_for_unlocked_reader(dir);
    // The next station to open the table (it completes or cuts what the
    // kill left), then the checks.
    // With a crash sign it compares the indexes with the table; a damaged
    // one is made again from the table.
    bool damaged = false;
    try {
      EXPECT_TRUE(open_crash(dir, true, false, true));
    } catch (const ErrorException& e) {
      damaged = e.error.gen_code == ErrorCode::Corruption;
      EXPECT_TRUE(damaged) << e.error.summary();
    }
    work_areas().close_all();
    if (damaged) {
      ++c.detected;
      EXPECT_TRUE(open_crash(dir, false, false, false));
      make_indexes(dir);
    }
    check(dir, done, c);
    if (snapshot) take_snapshot("next");
  }
  // The independent reader over the snapshots.
  write_bytes(snapshots.file("check.py"), kPythonCheck);
  std::string command = "/usr/bin/python3 " + snapshots.file("check.py");
  for (const std::string& s : snapshot_dirs) command += " " + s;
  std::istringstream out(run_command(command + " 2>&1"));
  std::string line, name;
  while (std::getline(out, line)) {
    std::istringstream fields(line);
    long header = -1, live = -1, deleted = -1, bad = -1, spanning = -1;
    if (!(fields >> name >> header >> live >> deleted >> bad >> spanning)) {
      ADD_FAILURE() << "dbfread: " << line;
      ++c.python_bad;
      continue;
    }
    ++c.python_runs;
    if (name.compare(0, 3, "raw") == 0) {
      // Right after the kill: a record across a page may be half written
      // (its intent is there for the next open), and an append killed
      // before its count shows as a deleted record behind it.
      c.python_raw_torn += static_cast<int>(spanning);
      const bool behind = deleted > 0 && live + deleted == header + 1;
      c.python_raw_behind += behind;
      const bool ok = bad == spanning && (live + deleted == header || behind);
      c.python_bad += !ok;
      EXPECT_TRUE(ok) << "dbfread: " << line;
    } else {
      const bool ok = bad == 0 && live + deleted == header;
      c.python_bad += !ok;
      EXPECT_TRUE(ok) << "dbfread: " << line;
    }
  }
  std::printf(
      "kills %d: torn records %d (%d crossing a page), %d read half written without locks, lost records %d, lost keys %d, undetected index damage %d, detected %d; "
      "blank appends %d; left by the kill: %d with bytes past the count, %d with an intent or such bytes, %d past the "
      "count after the next open; dbfread %d snapshots, %d disagreements, right after the kill %d half-written "
      "records across a page and %d deleted records behind the count\n",
      c.kills, c.torn, c.torn_spanning, c.torn_unlocked, c.lost, c.lost_keys, c.undetected, c.detected, c.blank, c.uncounted, c.pending,
      c.left_uncounted, c.python_runs, c.python_bad, c.python_raw_torn, c.python_raw_behind);
  EXPECT_EQ(c.torn, 0);
  EXPECT_EQ(c.torn_unlocked, 0);
  EXPECT_EQ(c.left_uncounted, 0);
  EXPECT_EQ(c.lost, 0);
  EXPECT_EQ(c.table_errors, 0);
  EXPECT_EQ(c.python_bad, 0);
  EXPECT_EQ(c.python_runs, static_cast<int>(snapshot_dirs.size()));
  EXPECT_EQ(c.lost_keys, 0);
  EXPECT_EQ(c.undetected, 0);
}

}  // namespace
}  // namespace xb::table
