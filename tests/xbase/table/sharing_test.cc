// Several stations on one table: record, file and append locks, share
// modes, and no stale record or index page across a lock — between two
// processes and between two runtimes in one process.
#include <gtest/gtest.h>

#include <fcntl.h>

#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/errors.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::error_of_call;
using ::xb::testing::field;
using ::xb::testing::field_key;
using ::xb::testing::set_field;
using ::xb::testing::Station;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;
using ::xb::testing::use;

void make_table(const TempDir& dir) {
  ASSERT_TRUE(create_table(dir.file("SHARED.DBF"), {{"CODE", 'C', 6, 0}, {"AMOUNT", 'N', 10, 2}}));
  ASSERT_TRUE(use(dir.file("SHARED.DBF")));
  WorkArea& a = current_table();
  for (const char* code : {"C", "A", "B"}) {
    a.append();
    set_field("CODE", Value(code));
    set_field("AMOUNT", Value(1));
  }
  IndexSpec s;
  s.path = dir.file("SHCODE");
  s.key = "CODE";
  s.key_block = field_key({"CODE"});
  ASSERT_TRUE(a.create_index(s));
  work_areas().close_all();
}

bool open_shared(const TempDir& dir, const std::string& alias = "SHARED") {
  if (!use(dir.file("SHARED.DBF"), alias, true)) return false;
  return current_table().add_index(dir.file("SHCODE.NTX"), field_key({"CODE"}));
}

TEST(SharingProcesses, RecordFileAndShareLocks) {
  TestRuntime t;
  TempDir dir;
  make_table(dir);
  Station other([&](const Station::Channel& ch) {
    if (!open_shared(dir)) return;
    current_table().go_to(1);
    ch.say(current_table().lock_record(0, true) ? 'L' : 'x');
    ch.hear();
    current_table().unlock();
    ch.say('U');
    ch.hear();
    ch.say(current_table().lock_file() ? 'F' : 'x');
    ch.hear();
  });
  ASSERT_EQ(other.hear(), 'L');
  ASSERT_TRUE(open_shared(dir));
  WorkArea& a = current_table();
  a.go_to(1);
  EXPECT_FALSE(a.lock_record(0, true));  // held by the other process: fails at once
  EXPECT_FALSE(a.lock_file());           // a file lock conflicts with any record lock
  EXPECT_TRUE(a.lock_record(2, true));   // other records are free
  a.unlock();
  // An exclusive open while the table is open elsewhere: error 21, OS code 32.
  {
    const int here = work_areas().current_number();
    work_areas().select(0);
    const Error e = error_of_call([&] { use(dir.file("SHARED.DBF"), "EXCL", false); });
    EXPECT_EQ(e.gen_code, ErrorCode::Open);
    EXPECT_EQ(e.os_code, 32);
    work_areas().select(here);
  }
  other.say('1');
  ASSERT_EQ(other.hear(), 'U');
  EXPECT_TRUE(a.lock_record(1, true));  // free again
  a.unlock();
  other.say('2');
  ASSERT_EQ(other.hear(), 'F');
  EXPECT_FALSE(a.lock_record(3, true));  // the other's file lock covers every record
  // Appending needs the header, which the file lock covers too.
  rt().error_block = Value(make_block([](std::span<const Value>) { return Value(false); }));
  EXPECT_FALSE(a.append());
  EXPECT_TRUE(work_areas().neterr);
  other.say('3');
  EXPECT_EQ(other.finish(), 0);
  EXPECT_TRUE(a.append());
  EXPECT_EQ(a.recno(), 4u);
}

TEST(SharingRuntimes, TwoStationsInOneProcess) {
  TestRuntime a_rt;
  TempDir dir;
  make_table(dir);
  ASSERT_TRUE(open_shared(dir));
  TestRuntime b_rt;  // current from here on; switch with scopes
  ASSERT_TRUE(open_shared(dir));
  auto as_a = [&](auto fn) {
    RuntimeScope s(a_rt.runtime);
    return fn(current_table());
  };
  WorkArea& b = current_table();

  // Record and file locks conflict between the two runtimes.
  ASSERT_TRUE(as_a([](WorkArea& a) { return a.lock_record(1, true); }));
  EXPECT_FALSE(b.lock_record(1, true));
  EXPECT_FALSE(b.lock_file());
  EXPECT_TRUE(b.lock_record(2, true));
  EXPECT_FALSE(as_a([](WorkArea& a) { return a.lock_file(); }));
  b.unlock();
  // Exclusive open refused while the other runtime has it open.
  {
    work_areas().select(0);
    const Error e = error_of_call([&] { use(dir.file("SHARED.DBF"), "EXCL", false); });
    EXPECT_EQ(e.gen_code, ErrorCode::Open);
    EXPECT_EQ(e.os_code, 32);
    work_areas().select(1);
  }
  // A second alias of the table in A, closed again, leaves A's lock alone.
  as_a([&](WorkArea&) {
    work_areas().select(0);
    EXPECT_TRUE(use(dir.file("SHARED.DBF"), "AGAIN", true));
    work_areas().close(work_areas().current_number());
    work_areas().select(1);
    return true;
  });
  EXPECT_FALSE(b.lock_record(1, true));

  // B has read record 1; A changes its value and key and commits.
  b.go_to(1);
  EXPECT_EQ(field("CODE").str(), "C     ");
  as_a([](WorkArea& a) {
    a.go_to(1);
    set_field("CODE", Value("AA"));
    set_field("AMOUNT", Value(42));
    a.commit();
    a.unlock();
    return true;
  });
  ASSERT_TRUE(b.lock_record(1, true));
  EXPECT_EQ(field("CODE").str(), "AA    ");
  EXPECT_EQ(field("AMOUNT").num(), 42);
  std::string order;
  for (b.go_top(); !b.eof(); b.skip(1)) order += field("CODE").str().substr(0, 2) + " ";
  EXPECT_EQ(order, "A  AA B  ");
  // B's append is seen by A's walk and count without reopening.
  ASSERT_TRUE(b.append());
  set_field("CODE", Value("AB"));
  b.unlock();
  EXPECT_EQ(as_a([](WorkArea& a) { return a.lastrec(); }), 4u);
  const std::string a_order = as_a([](WorkArea& a) {
    std::string s;
    for (a.go_top(); !a.eof(); a.skip(1)) s += field("CODE").str().substr(0, 2) + " ";
    return s;
  });
  EXPECT_EQ(a_order, "A  AA AB B  ");
  // A stands on a record whose index entry B moves: A's next skip follows.
  as_a([](WorkArea& a) {
    a.go_top();
    return a.seek(Value(std::string("AA")));
  });
  ASSERT_TRUE(b.lock_record(4, true));
  b.go_to(4);
  set_field("CODE", Value("ZZ"));
  b.unlock();
  const std::string after = as_a([](WorkArea& a) {
    a.skip(1);
    return field("CODE").str();
  });
  EXPECT_EQ(after, "B     ");
}

// A read-only shared open trusts nothing across another station's writes:
// the record on positioning, the count at the end, the index under its lock.
TEST(SharingRuntimes, ReadOnlySharedOpenSeesAnotherStationsWrites) {
  TestRuntime a_rt;
  TempDir dir;
  make_table(dir);
  ASSERT_TRUE(open_shared(dir));
  TestRuntime b_rt;
  ASSERT_TRUE(use(dir.file("SHARED.DBF"), "WATCH", true, true, {}));
  WorkArea& b = current_table();
  ASSERT_TRUE(b.add_index(dir.file("SHCODE.NTX"), field_key({"CODE"})));
  b.set_order(0);
  b.go_to(1);
  EXPECT_EQ(field("CODE").str(), "C     ");
  EXPECT_EQ(b.lastrec(), 3u);
  {
    RuntimeScope s(a_rt.runtime);
    WorkArea& a = current_table();
    a.go_to(1);
    a.lock_record(0, true);
    set_field("CODE", Value("Q"));
    for (const char* code : {"D", "E"}) {
      a.append();
      set_field("CODE", Value(code));
    }
    a.unlock();
  }
  b.go_to(1);
  EXPECT_EQ(field("CODE").str(), "Q     ");
  EXPECT_EQ(b.lastrec(), 5u);
  b.go_to(3);
  b.skip(1);
  EXPECT_EQ(b.recno(), 4u);
  EXPECT_EQ(field("CODE").str(), "D     ");
  b.go_bottom();
  EXPECT_EQ(b.recno(), 5u);
  b.set_order(1);
  EXPECT_TRUE(b.seek(Value("E")));
  EXPECT_EQ(b.recno(), 5u);
  EXPECT_TRUE(b.seek(Value("Q")));
  EXPECT_FALSE(b.seek(Value("C")));
}

// A shared sweep reads records ahead in runs, but trusts them only for the
// sweep: a GOTO, a SKIP 0, a lock or 50 ms read the record afresh, and the
// count grows as another station appends.
TEST(SharingRuntimes, ASweepReadsAheadOnlyForItselfAndBriefly) {
  TestRuntime a_rt;
  TempDir dir;
  ASSERT_TRUE(create_table(dir.file("SWEEP.DBF"), {{"VER", 'N', 6, 0}}));
  ASSERT_TRUE(use(dir.file("SWEEP.DBF"), "", true));
  for (int i = 0; i < 40; ++i) {
    current_table().append();
    set_field("VER", Value(0));
  }
  current_table().unlock();
  auto write = [&](std::uint32_t recno, int ver) {
    RuntimeScope s(a_rt.runtime);
    WorkArea& a = current_table();
    a.go_to(recno);
    ASSERT_TRUE(a.lock_record(0, true));
    set_field("VER", Value(ver));
    a.unlock();
  };
  TestRuntime b_rt;
  ASSERT_TRUE(use(dir.file("SWEEP.DBF"), "", true, true));
  WorkArea& b = current_table();
  auto ver = [&] { return static_cast<int>(field("VER").num()); };
  b.go_top();
  b.skip(1);
  EXPECT_EQ(ver(), 0);  // records 2.. read ahead
  write(5, 1);
  b.go_to(5);
  EXPECT_EQ(ver(), 1);
  b.skip(1);
  EXPECT_EQ(ver(), 0);  // 6.. read ahead again
  write(7, 2);
  write(8, 3);
  b_rt.clock->advance(0.06);
  b.skip(1);
  EXPECT_EQ(ver(), 2);
  write(8, 4);
  b.skip(1);
  b.skip(0);
  EXPECT_EQ(b.recno(), 8u);
  EXPECT_EQ(ver(), 4);
  write(40, 5);
  {
    RuntimeScope s(a_rt.runtime);
    current_table().append();
    set_field("VER", Value(6));
    current_table().unlock();
  }
  std::vector<int> tail;
  for (b.go_to(39); !b.eof(); b.skip(1)) tail.push_back(ver());
  EXPECT_EQ(tail, (std::vector<int>{0, 5, 6}));
  EXPECT_EQ(b.lastrec(), 41u);
}

// Opening an index in shared use checks the table's last records against
// it, read together under one transfer guard; those records serve the check
// alone: what another station writes afterwards is read fresh.
TEST(SharingRuntimes, TheLastRecordsReadTogetherAtAnIndexOpenServeTheCheckAlone) {
  TestRuntime a_rt;
  TempDir dir;
  make_table(dir);
  ASSERT_TRUE(open_shared(dir));
  WorkArea& a = current_table();
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(a.append());
    set_field("CODE", Value("D" + std::to_string(i)));
  }
  a.unlock();
  TestRuntime b_rt;
  ASSERT_TRUE(open_shared(dir));
  WorkArea& b = current_table();
  for (const std::uint32_t recno : {15u, 10u}) {
    {
      RuntimeScope s(a_rt.runtime);
      a.go_to(recno);
      ASSERT_TRUE(a.lock_record(0, true));
      set_field("AMOUNT", Value(static_cast<int>(recno)));
      a.unlock();
    }
    b.go_to(recno);
    EXPECT_EQ(field("AMOUNT").num(), recno) << recno;
  }
  EXPECT_TRUE(b.seek(Value("D11")));
  EXPECT_EQ(b.recno(), 15u);
}

// Counts the locks placed in a table's record-lock range, and those on its
// last byte (which only a file lock covers).
class LockCounting final : public PosixFileSystem {
 public:
  int lock(int fd, int cmd, short type, std::int64_t start, std::int64_t len) override {
    if (type != F_UNLCK && start > dbf::kLockBase && start < dbf::kLockBase + dbf::kFileLockLength) ++record_locks;
    if (type != F_UNLCK && start == dbf::kLockBase + dbf::kFileLockLength - 1) ++last_byte_locks;
    return PosixFileSystem::lock(fd, cmd, type, start, len);
  }
  int record_locks = 0;
  int last_byte_locks = 0;
};

// An append waits a while for another station's append (the header lock)
// and gives up at once when another station holds the file lock; which of
// the two it is, is asked, never tried with a lock of one's own.
TEST(SharingRuntimes, AnAppendAsksWhetherTheFileIsLockedWithoutLockingIt) {
  TestRuntime t;
  TempDir dir;
  make_table(dir);
  auto counting = std::make_unique<LockCounting>();
  LockCounting& fs = *counting;
  t.runtime.set_fs(std::move(counting));
  ASSERT_TRUE(open_shared(dir));
  WorkArea& a = current_table();
  const int fd = ::open(dir.file("SHARED.DBF").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  PosixFileSystem plain;
  const File other(plain, fd, dir.file("SHARED.DBF"), true);
  struct Case {
    const char* what;
    std::int64_t start, length;
    bool waits;
  };
  for (const Case& c : {Case{"another append", dbf::kLockBase, 1, true},
                        Case{"a file lock", dbf::kLockBase, dbf::kFileLockLength, false}}) {
    ASSERT_EQ(other.lock(F_OFD_SETLK, F_WRLCK, c.start, c.length), 0) << c.what;
    const double start = t.clock->monotonic();
    EXPECT_EQ(error_of_call([&] { a.append(); }).gen_code, ErrorCode::AppendLock) << c.what;
    EXPECT_EQ(t.clock->monotonic() - start >= 1.0, c.waits) << c.what;
    EXPECT_EQ(fs.last_byte_locks, 0) << c.what;
    other.lock(F_OFD_SETLK, F_UNLCK, c.start, c.length);
  }
  EXPECT_EQ(a.lastrec(), 3u);
  EXPECT_TRUE(a.append());
  EXPECT_EQ(a.lastrec(), 4u);
  work_areas().close_all();
}

// Whether another station holds a record is asked, never tried with a lock
// of one's own (which could make that station's lock fail for an instant).
TEST(SharingRuntimes, ALockQueryTellsAnotherOpensLockWithoutPlacingOne) {
  TestRuntime a_rt;
  TempDir dir;
  make_table(dir);
  ASSERT_TRUE(open_shared(dir));
  {
    const File& f = current_table().dbf().file();
    const int fd = rt().fs().open(dir.file("SHARED.DBF"), O_RDWR);
    ASSERT_GE(fd, 0);
    const File other(rt().fs(), fd, dir.file("SHARED.DBF"), true);
    ASSERT_EQ(f.lock(F_OFD_SETLK, F_WRLCK, dbf::kLockBase + 2, 1), 0);
    LockHeld held;
    EXPECT_EQ(other.lock_held(F_RDLCK, dbf::kLockBase + 2, 1, held), 1);
    EXPECT_EQ(held.type, F_WRLCK);
    EXPECT_EQ(held.start, dbf::kLockBase + 2);
    EXPECT_EQ(held.len, 1);
    EXPECT_EQ(other.lock_held(F_RDLCK, dbf::kLockBase + 3, 1, held), 0);
    EXPECT_EQ(f.lock_held(F_WRLCK, dbf::kLockBase + 2, 1, held), 0);  // one's own lock is no conflict
    f.lock(F_OFD_SETLK, F_UNLCK, dbf::kLockBase + 2, 1);
    EXPECT_EQ(other.lock_held(F_RDLCK, dbf::kLockBase + 2, 1, held), 0);
  }
  // Record 1 ("C") gets another code behind the index's back while A holds
  // it: B waits for A's write to end, then calls the index damaged, and
  // never locks a record on the way.
  {
    WorkArea& a = current_table();
    a.set_order(0);
    a.go_to(1);
    ASSERT_TRUE(a.lock_record(0, true));
    const int fd = rt().fs().open(dir.file("SHARED.DBF"), O_RDWR);
    const File raw(rt().fs(), fd, dir.file("SHARED.DBF"), true);
    raw.write_at("Z", 1, a.dbf().header().header_length + 1);
  }
  TestRuntime b_rt;
  auto counting = std::make_unique<LockCounting>();
  LockCounting& fs = *counting;
  b_rt.runtime.set_fs(std::move(counting));
  ASSERT_TRUE(use(dir.file("SHARED.DBF"), "", true, true, {dir.file("SHCODE.NTX")}));
  WorkArea& b = current_table();
  auto walk = [&] {
    return error_of_call([&] {
      for (b.go_top(); !b.eof(); b.skip(1)) {
      }
    });
  };
  const double start = b_rt.clock->monotonic();
  EXPECT_EQ(walk().gen_code, ErrorCode::Corruption);
  EXPECT_GE(b_rt.clock->monotonic() - start, 1.0);  // waited for A
  EXPECT_EQ(fs.record_locks, 0);
  {
    RuntimeScope s(a_rt.runtime);
    current_table().unlock();
  }
  const double again = b_rt.clock->monotonic();
  EXPECT_EQ(walk().gen_code, ErrorCode::Corruption);
  EXPECT_EQ(b_rt.clock->monotonic(), again);  // nobody writes it: reported at once
  EXPECT_EQ(fs.record_locks, 0);
}

// A station keeps the index pages its updates free for its next ones; a
// REINDEX another station runs in place meanwhile must not build its tree
// in them. Each station's next key changes then keep both the index and
// the table whole.
TEST(SharingRuntimes, AReindexInPlaceLeavesAnotherStationsFreedPagesAlone) {
  TestRuntime a_rt;
  TempDir dir;
  make_table(dir);
  ASSERT_TRUE(open_shared(dir));
  WorkArea& a = current_table();
  auto code_of = [](int n) { return std::string(1, static_cast<char>('A' + n % 26)) + std::to_string(n); };
  for (int n = 0; n < 600; ++n) {
    ASSERT_TRUE(a.append());
    set_field("CODE", Value(code_of(n)));
  }
  auto change = [&](WorkArea& w, std::uint32_t recno, int n) {
    ASSERT_TRUE(w.lock_record(recno, true));
    w.go_to(recno);
    set_field("CODE", Value(code_of(n)));
    w.unlock();
  };
  for (std::uint32_t r = 10; r < 400; r += 40) change(a, r, 1000 + static_cast<int>(r));
  TestRuntime b_rt;
  ASSERT_TRUE(open_shared(dir));
  WorkArea& b = current_table();
  b.reindex();
  change(b, 5, 5000);
  {
    RuntimeScope s(a_rt.runtime);
    for (std::uint32_t r = 20; r < 600; r += 30) change(a, r, 2000 + static_cast<int>(r));
    a.verify_order(1);
  }
  for (std::uint32_t r = 30; r < 600; r += 50) change(b, r, 3000 + static_cast<int>(r));
  b.verify_order(1);
  std::uint32_t steps = 0;
  for (b.go_top(); !b.eof() && steps <= b.lastrec(); b.skip(1)) ++steps;
  EXPECT_EQ(steps, b.lastrec());
}

}  // namespace
}  // namespace xb::table
