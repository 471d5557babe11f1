// What a killed writer leaves is repaired by whoever comes next, whatever
// indexes they open: a station that takes the file lock keys a killed
// append into its orders at once, and an intent stays pending until an
// area that opened every index the killed writer had has repaired them
// (a later open repairs those the first repairer did not open). Two
// stations are two runtimes on one directory; the killed writer is a child
// process that kills itself just before a chosen write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/errors.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::set_field;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;

// Kills its process just before the first write into an index file once
// armed: a pwrite on an .NTX descriptor, or a rename onto an .NTX name.
class RepairKillFs final : public PosixFileSystem {
 public:
  void arm() { armed_ = true; }
  int open(const std::string& path, int flags, unsigned mode) override {
    const int fd = PosixFileSystem::open(path, flags, mode);
    if (fd >= 0 && is_index(path)) index_fd_.push_back(fd);
    return fd;
  }
  long pwrite(int fd, const void* buf, std::size_t n, std::int64_t offset) override {
    for (const int i : index_fd_) {
      if (armed_ && i == fd) ::raise(SIGKILL);
    }
    return PosixFileSystem::pwrite(fd, buf, n, offset);
  }
  int rename(const std::string& from, const std::string& to) override {
    if (armed_ && is_index(to)) ::raise(SIGKILL);
    return PosixFileSystem::rename(from, to);
  }

 private:
  static bool is_index(const std::string& path) {
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".NTX") == 0;
  }
  bool armed_ = false;
  std::vector<int> index_fd_;
};

const char* const kRepairIndexes[] = {"BYID.NTX", "BYGRP.NTX"};

std::vector<std::string> repair_indexes(const TempDir& dir, int how_many = 2) {
  std::vector<std::string> out;
  for (int i = 0; i < how_many; ++i) out.push_back(dir.file(kRepairIndexes[i]));
  return out;
}

void fill_repair_record(int n) {
  set_field("ID", Value("R" + std::to_string(1000 + n)));
  set_field("GRP", Value(std::to_string(n % 7)));
}

// T.DBF: 30 records (every fifth deleted), indexed by ID and by GRP+ID.
void make_repair_table(const TempDir& dir) {
  TestRuntime t;
  ASSERT_TRUE(create_table(dir.file("T.DBF"), {{"ID", 'C', 8, 0}, {"GRP", 'C', 4, 0}}));
  ASSERT_TRUE(::xb::testing::use(dir.file("T.DBF")));
  WorkArea& a = current_table();
  for (int n = 1; n <= 30; ++n) {
    a.append();
    fill_repair_record(n);
    if (n % 5 == 0) a.remove();
  }
  const char* keys[] = {"ID", "GRP+ID"};
  for (int i = 0; i < 2; ++i) {
    IndexSpec s;
    s.path = dir.file(kRepairIndexes[i]);
    s.key = keys[i];
    s.additive = true;
    ASSERT_TRUE(a.create_index(s));
  }
  work_areas().close_all();
}

enum class RepairKill { SharedAppend, Pack };

// A writer with both indexes open, killed just before its first index write.
void killed_writer(const TempDir& dir, RepairKill what) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    TestRuntime t;
    auto fs = std::make_unique<RepairKillFs>();
    RepairKillFs& killer = *fs;
    t.runtime.set_fs(std::move(fs));
    const bool shared = what == RepairKill::SharedAppend;
    if (!::xb::testing::use(dir.file("T.DBF"), "W", shared, false, repair_indexes(dir))) ::_exit(3);
    killer.arm();
    if (shared) {
      current_table().append();
      current_table().flush();  // an append's keys go in at its flush
    } else {
      current_table().pack();
    }
    ::_exit(4);  // not killed
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << WEXITSTATUS(status);
}

// The steps of a walk of order n of the current area.
std::uint32_t repair_walk(int n) {
  WorkArea& a = current_table();
  a.set_order(n);
  std::uint32_t steps = 0;
  for (a.go_top(); !a.eof() && steps <= a.lastrec(); a.skip(1)) ++steps;
  return steps;
}

// Opens the table writable with both indexes: every order holds every
// record; once closed, no intent file is left.
void expect_whole(const TempDir& dir, std::uint32_t records) {
  {
    TestRuntime t;
    ASSERT_TRUE(::xb::testing::use(dir.file("T.DBF"), "", true, false, repair_indexes(dir)));
    WorkArea& a = current_table();
    ASSERT_EQ(a.lastrec(), records);
    for (int n = 1; n <= 2; ++n) {
      EXPECT_EQ(repair_walk(n), records) << kRepairIndexes[n - 1];
      a.verify_order(n);
    }
    work_areas().close_all();
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("T.DBJ")));
}

TEST(TableRepair, AStationTakingTheFileLockKeysAKilledAppendAtOnce) {
  TempDir dir;
  make_repair_table(dir);
  TestRuntime station;
  ASSERT_TRUE(::xb::testing::use(dir.file("T.DBF"), "S", true, false, repair_indexes(dir)));
  killed_writer(dir, RepairKill::SharedAppend);
  WorkArea& s = current_table();
  ASSERT_TRUE(s.lock_file());
  EXPECT_EQ(s.lastrec(), 31u);
  for (int n = 1; n <= 2; ++n) EXPECT_EQ(repair_walk(n), 31u) << kRepairIndexes[n - 1];
  s.go_to(31);
  EXPECT_TRUE(s.deleted());  // the blank record its writer never filled
  s.unlock();
  work_areas().close_all();
  expect_whole(dir, 31);
}

// The repairer opens only the first index. Another station that had the
// table open before the kill then appends ten more records, so the killed
// one is far from the newest when an open with both indexes comes.
TEST(TableRepair, AnIndexTheFirstRepairerDidNotOpenIsKeyedByALaterOpen) {
  TempDir dir;
  make_repair_table(dir);
  TestRuntime other;
  ASSERT_TRUE(::xb::testing::use(dir.file("T.DBF"), "O", true, false, repair_indexes(dir)));
  killed_writer(dir, RepairKill::SharedAppend);
  {
    TestRuntime repairer;
    ASSERT_TRUE(::xb::testing::use(dir.file("T.DBF"), "A", true, false, repair_indexes(dir, 1)));
    ASSERT_TRUE(current_table().lock_file());
    EXPECT_EQ(repair_walk(1), 31u);
    work_areas().close_all();
  }
  WorkArea& o = current_table();
  for (int n = 32; n <= 41; ++n) {
    ASSERT_TRUE(o.append());
    fill_repair_record(n);
  }
  o.unlock();
  work_areas().close_all();
  expect_whole(dir, 41);
}

// A PACK killed before its indexes were built again; the first repairer
// opens only the first index (and takes the file lock).
TEST(TableRepair, APackIsRebuiltInEveryIndexItsWriterHad) {
  TempDir dir;
  make_repair_table(dir);
  killed_writer(dir, RepairKill::Pack);
  {
    TestRuntime repairer;
    ASSERT_TRUE(::xb::testing::use(dir.file("T.DBF"), "A", true, false, repair_indexes(dir, 1)));
    ASSERT_TRUE(current_table().lock_file());
    EXPECT_EQ(repair_walk(1), 24u);
    work_areas().close_all();
  }
  expect_whole(dir, 24);
}

// A station holding the file lock reads the index without looking for
// changes: the rebuild after a killed PACK, by a shared open that comes
// meanwhile, waits for that lock (refused without an error block, given up
// by one) and leaves the index file alone until it gets it. The first
// repairer opens only the first index, so its close leaves the rebuild for
// a later open, which finds the holder there.
TEST(TableRepair, ARebuildAfterAKilledPackWaitsForAStationHoldingTheFileLock) {
  TempDir dir;
  make_repair_table(dir);
  killed_writer(dir, RepairKill::Pack);
  TestRuntime holder;
  auto counting = std::make_unique<::xb::testing::ReadCountingFs>();
  ::xb::testing::ReadCountingFs& holder_fs = *counting;
  holder.runtime.set_fs(std::move(counting));
  {
    TestRuntime first;
    ASSERT_TRUE(::xb::testing::use(dir.file("T.DBF"), "F", true, false, repair_indexes(dir, 1)));
    {
      RuntimeScope s(holder.runtime);
      ASSERT_TRUE(::xb::testing::use(dir.file("T.DBF"), "H", true, false, repair_indexes(dir, 1)));
      ASSERT_TRUE(current_table().lock_file());
      EXPECT_EQ(repair_walk(1), 24u);
    }
    work_areas().close_all();
  }
  const std::string index_before = ::xb::testing::read_bytes(dir.file("BYID.NTX"));
  auto unchanged = [&] { return ::xb::testing::read_bytes(dir.file("BYID.NTX")) == index_before; };
  {
    TestRuntime late;
    const Error refused =
        ::xb::testing::error_of_call([&] { ::xb::testing::use(dir.file("T.DBF"), "L", true, false, repair_indexes(dir, 1)); });
    EXPECT_EQ(refused.gen_code, ErrorCode::Lock);
    EXPECT_TRUE(unchanged());
    work_areas().close_all();
    rt().error_block = Value(make_block([](std::span<const Value>) { return Value(false); }));
    EXPECT_FALSE(::xb::testing::use(dir.file("T.DBF"), "L", true, false, repair_indexes(dir, 1)));
    EXPECT_TRUE(work_areas().neterr);
    EXPECT_TRUE(unchanged());
    {
      RuntimeScope s(holder.runtime);
      holder_fs.counts = {};
      EXPECT_EQ(repair_walk(1), 24u);
      EXPECT_EQ(holder_fs.counts.index_headers + holder_fs.counts.index_pages, 0);
    }
    // Waited for: the holder lets go meanwhile, and the open rebuilds.
    int asked = 0;
    rt().error_block = Value(make_block([&](std::span<const Value>) {
      ++asked;
      RuntimeScope s(holder.runtime);
      current_table().unlock();
      return Value(true);
    }));
    ASSERT_TRUE(::xb::testing::use(dir.file("T.DBF"), "L", true, false, repair_indexes(dir, 1)));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(unchanged());
    EXPECT_EQ(repair_walk(1), 24u);
    {
      RuntimeScope s(holder.runtime);
      holder_fs.counts = {};
      EXPECT_EQ(repair_walk(1), 24u);
      EXPECT_GT(holder_fs.counts.index_pages, 0);  // the rebuilt pages
      work_areas().close_all();
    }
    work_areas().close_all();
  }
  expect_whole(dir, 24);
}

// An open that claims a killed append and finds, when it opens its index,
// another station holding the file lock leaves the keys to that station:
// the index stays as the holder reads it, and the holder's next file lock
// keys the record.
TEST(TableRepair, AKilledAppendIsNotKeyedUnderAnotherStationsFileLock) {
  TempDir dir;
  make_repair_table(dir);
  TestRuntime holder;
  ASSERT_TRUE(::xb::testing::use(dir.file("T.DBF"), "H", true, false, repair_indexes(dir)));
  killed_writer(dir, RepairKill::SharedAppend);
  {
    TestRuntime opener;
    ASSERT_TRUE(::xb::testing::use(dir.file("T.DBF"), "O", true, false));  // claims the append
    {
      RuntimeScope s(holder.runtime);
      ASSERT_TRUE(current_table().lock_file());
      EXPECT_EQ(repair_walk(1), 30u);
    }
    const std::string index_before = ::xb::testing::read_bytes(dir.file("BYID.NTX"));
    ASSERT_TRUE(current_table().add_index(dir.file("BYID.NTX")));
    EXPECT_TRUE(::xb::testing::read_bytes(dir.file("BYID.NTX")) == index_before) << "keyed under the holder";
    RuntimeScope s(holder.runtime);
    EXPECT_EQ(repair_walk(1), 30u);
    WorkArea& h = current_table();
    h.unlock();
    ASSERT_TRUE(h.lock_file());
    for (int n = 1; n <= 2; ++n) EXPECT_EQ(repair_walk(n), 31u) << kRepairIndexes[n - 1];
    h.unlock();
  }
  work_areas().close_all();
  expect_whole(dir, 31);
}

}  // namespace
}  // namespace xb::table
