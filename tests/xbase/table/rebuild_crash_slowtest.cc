// A process killed during PACK, ZAP, REINDEX or INDEX ON. A child appends,
// deletes, packs, reindexes, builds an index anew and now and then zaps a
// table with a memo field and two indexes, in exclusive use, and is killed
// with SIGKILL after a random while. Then the next open (with the indexes)
// must find the table whole: every file old or new, every record whole
// (its memo too), the count covering exactly the records, and each index
// equal to a sorted scan of the table or reported as damaged (never used
// silently). python3-dbfread reads the table after each kill as well.
//
// About 40 kills by default; VARMOLT_REBUILD_KILLS=n runs more by hand.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>

#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/errors.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::field;
using ::xb::testing::run_command;
using ::xb::testing::set_field;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;
using ::xb::testing::write_bytes;

// Every part of a record follows from its number.
std::string id_text(std::uint32_t n) {
  char b[16];
  std::snprintf(b, sizeof b, "R%07u", n);
  return b;
}
std::string group_text(std::uint32_t n) { return std::to_string(n * 7919 % 97); }
std::string pad_text(std::uint32_t n) { return std::string(200, static_cast<char>('a' + n % 26)); }
std::string memo_text(std::uint32_t n) { return id_text(n) + std::string(40 + n % 900, static_cast<char>('A' + n % 26)); }

const char* kPythonCheck = R"(import sys, dbfread
t = dbfread.DBF(sys.argv[1], load=False, char_decode_errors='strict')
live = bad = 0
for r in t:
    live += 1
    if not r['ID'] and not r['GRP'] and not r['PAD'] and not r['NOTE']:
        continue  # appended, killed before its fields were set
    n = int(r['ID'][1:])
    bad += not (r['PAD'] == chr(ord('a') + n % 26) * 200 and r['NOTE'] == r['ID'] + chr(ord('A') + n % 26) * (40 + n % 900))
print(t.header.numrecords, live, sum(1 for r in t.deleted), bad)
)";

std::vector<dbf::Field> structure() {
  return {{"ID", 'C', 8, 0}, {"GRP", 'C', 4, 0}, {"PAD", 'C', 200, 0}, {"NOTE", 'M', 10, 0}};
}
const char* const kIndexes[] = {"BYID", "BYGRP"};
const char* const kKeys[] = {"ID", "GRP+ID"};

void index_on(const TempDir& dir, int i) {
  IndexSpec s;
  s.path = dir.file(kIndexes[i]);
  s.key = kKeys[i];
  s.additive = true;
  EXPECT_TRUE(current_table().create_index(s));
}

bool open_table(const TempDir& dir, bool indexes) {
  std::vector<std::string> files;
  if (indexes) {
    for (const char* name : kIndexes) files.push_back(dir.file(std::string(name) + ".NTX"));
  }
  return ::xb::testing::use(dir.file("R.DBF"), "R", false, false, files);
}

void append_records(std::uint32_t& next, int how_many) {
  WorkArea& a = current_table();
  for (int i = 0; i < how_many; ++i, ++next) {
    a.append();
    set_field("ID", Value(id_text(next)));
    set_field("GRP", Value(group_text(next)));
    set_field("PAD", Value(pad_text(next)));
    set_field("NOTE", Value(memo_text(next)));
  }
  a.flush();
}

[[noreturn]] void rebuilder(const TempDir& dir, int ready_fd, unsigned seed) {
  int status = 0;
  try {
    Runtime runtime;
    RuntimeScope scope(runtime);
    if (!open_table(dir, true)) ::_exit(3);
    WorkArea& a = current_table();
    std::mt19937 rng(seed);
    std::uint32_t next = 1;
    for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
      a.go_to(r);
      next = std::max(next, static_cast<std::uint32_t>(std::atoi(field("ID").str().c_str() + 1)) + 1);
    }
    const char ready = 'R';
    (void)!::write(ready_fd, &ready, 1);
    for (int round = 0;; ++round) {
      append_records(next, 30);
      for (std::uint32_t r = 1 + rng() % 3; r <= a.lastrec(); r += 3) {
        a.go_to(r);
        a.remove();
      }
      a.pack();
      a.reindex();
      if (round % 3 == 1) index_on(dir, static_cast<int>(rng() % 2));
      if (round % 7 == 6) a.zap();
      a.set_order(0);
    }
  } catch (const ErrorException& e) {
    std::fprintf(stderr, "rebuilder: %s\n", e.error.summary().c_str());
    status = 2;
  }
  ::_exit(status);
}

struct Counts {
  int kills = 0;
  int torn = 0;          // records not whole
  int miscounted = 0;    // file size not matching the count
  int detected = 0;      // indexes reported damaged at open or walk
  int undetected = 0;    // indexes that differ from the scan without an error
  int table_errors = 0;  // the table refused
  int python_bad = 0;
};

// The next open and the checks; damaged indexes are made again.
void check(const TempDir& dir, Counts& c) {
  bool rebuild = false;
  std::vector<std::vector<std::pair<std::string, std::uint32_t>>> expected(2);
  try {
    if (!open_table(dir, true)) {
      ++c.table_errors;
      return;
    }
  } catch (const ErrorException& e) {
    work_areas().close_all();
    if (e.error.gen_code != ErrorCode::Corruption || e.error.filename.find(".NTX") == std::string::npos) {
      ADD_FAILURE() << e.error.summary();
      ++c.table_errors;
      return;
    }
    ++c.detected;
    rebuild = true;
    if (!open_table(dir, false)) {
      ++c.table_errors;
      return;
    }
  }
  WorkArea& a = current_table();
  const int orders = a.order_count();
  a.set_order(0);
  const std::uint32_t count = a.lastrec();
  for (std::uint32_t r = 1; r <= count; ++r) {
    a.go_to(r);
    const std::string id = field("ID").str();
    const std::uint32_t n = static_cast<std::uint32_t>(std::atoi(id.c_str() + 1));
    const bool blank = id == std::string(8, ' ') && field("GRP").str() == "    " && field("PAD").str() == std::string(200, ' ') &&
                       field("NOTE").str().empty();  // appended, killed before its fields were set
    if (!blank && (id != id_text(n) || field("GRP").str() != (group_text(n) + "    ").substr(0, 4) || field("PAD").str() != pad_text(n) ||
        field("NOTE").str() != memo_text(n)))
      ++c.torn;
    expected[0].emplace_back(a.current_key(1), r);
    expected[1].emplace_back(a.current_key(2), r);
  }
  const dbf::Header& h = a.dbf().header();
  c.miscounted += std::filesystem::file_size(dir.file("R.DBF")) !=
                  static_cast<std::uintmax_t>(h.header_length) + static_cast<std::uintmax_t>(count) * h.record_length + 1;
  for (int i = 0; i < orders && !rebuild; ++i) {
    auto& want = expected[static_cast<std::size_t>(i)];
    std::sort(want.begin(), want.end());
    std::vector<std::pair<std::string, std::uint32_t>> walk;
    try {
      a.set_order(i + 1);
      for (a.go_top(); !a.eof() && walk.size() <= count; a.skip(1)) walk.emplace_back(a.current_key(i + 1), a.recno());
    } catch (const ErrorException&) {
      ++c.detected;
      rebuild = true;
      break;
    }
    if (walk != want) {
      ++c.undetected;
      rebuild = true;
    }
  }
  work_areas().close_all();
  if (rebuild) {
    EXPECT_TRUE(open_table(dir, false));
    for (int i = 0; i < 2; ++i) index_on(dir, i);
    work_areas().close_all();
  }
}

int kill_count() {
  const char* e = std::getenv("VARMOLT_REBUILD_KILLS");
  return e && std::atoi(e) > 0 ? std::atoi(e) : 40;
}

TEST(RebuildCrash, AKilledPackZapOrReindexLeavesOldOrNewFilesAndNoSilentIndex) {
  TestRuntime t;
  TempDir dir;
  ASSERT_TRUE(create_table(dir.file("R.DBF"), structure()));
  ASSERT_TRUE(open_table(dir, false));
  for (int i = 0; i < 2; ++i) index_on(dir, i);
  std::uint32_t next = 1;
  append_records(next, 200);
  work_areas().close_all();
  write_bytes(dir.file("check.py"), kPythonCheck);
  Counts c;
  std::mt19937 rng(20261213);
  const int kills = kill_count();
  for (int k = 0; k < kills; ++k) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) rebuilder(dir, ready[1], static_cast<unsigned>(rng()));
    ::close(ready[1]);
    char r = 0;
    const bool started = ::read(ready[0], &r, 1) == 1;
    ::close(ready[0]);
    if (started) ::usleep(static_cast<useconds_t>(rng() % 60000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(started) << "the child did not start (kill " << k << ")";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << WEXITSTATUS(status);
    ++c.kills;
    check(dir, c);
    std::istringstream out(run_command("/usr/bin/python3 " + dir.file("check.py") + " " + dir.file("R.DBF") + " 2>&1"));
    long header = -1, live = -1, deleted = -1, bad = -1;
    const bool read = static_cast<bool>(out >> header >> live >> deleted >> bad);
    const bool ok = read && bad == 0 && live + deleted == header;
    c.python_bad += !ok;
    EXPECT_TRUE(ok) << "dbfread after kill " << k << ": " << out.str();
  }
  std::printf("kills %d: torn records %d, miscounted %d, indexes damaged and reported %d, undetected %d, table errors %d, "
              "dbfread disagreements %d\n",
              c.kills, c.torn, c.miscounted, c.detected, c.undetected, c.table_errors, c.python_bad);
  EXPECT_EQ(c.torn, 0);
  EXPECT_EQ(c.miscounted, 0);
  EXPECT_EQ(c.undetected, 0);
  EXPECT_EQ(c.table_errors, 0);
  EXPECT_EQ(c.python_bad, 0);
}

}  // namespace
}  // namespace xb::table
