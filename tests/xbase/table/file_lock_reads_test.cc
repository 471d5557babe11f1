// Reads of an open that holds its table's file lock: walks and seeks read
// no index header and no cached page (nobody changes the index meanwhile),
// and whatever rebuilds an index in place in shared use waits for that
// lock. Counted through the file system.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/errors.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::error_of_call;
using ::xb::testing::field;
using ::xb::testing::field_key;
using ::xb::testing::read_bytes;
using ::xb::testing::ReadCountingFs;
using ::xb::testing::set_field;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;
using ::xb::testing::use;

constexpr std::uint32_t kHeldRecords = 300;

std::string held_code(std::uint32_t n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "K%05u", (n * 7919u) % 100000u);
  return buf;
}

// HELD.DBF: 300 records keyed by CODE in scattered order (a tree of two
// levels, several leaves).
void make_held_table(const TempDir& dir) {
  ASSERT_TRUE(create_table(dir.file("HELD.DBF"), {{"CODE", 'C', 6, 0}, {"AMOUNT", 'N', 8, 0}}));
  ASSERT_TRUE(use(dir.file("HELD.DBF")));
  WorkArea& a = current_table();
  for (std::uint32_t n = 1; n <= kHeldRecords; ++n) {
    a.append();
    set_field("CODE", Value(held_code(n)));
    set_field("AMOUNT", Value(static_cast<double>(n)));
  }
  IndexSpec s;
  s.path = dir.file("HELDCODE");
  s.key = "CODE";
  s.key_block = field_key({"CODE"});
  ASSERT_TRUE(a.create_index(s));
  work_areas().close_all();
}

bool open_held(const TempDir& dir, bool readonly, bool with_index = true) {
  if (!use(dir.file("HELD.DBF"), "HELD", true, readonly)) return false;
  return !with_index || current_table().add_index(dir.file("HELDCODE.NTX"), field_key({"CODE"}), true);
}

// The records of a walk in index order, checked to come in key order.
std::uint32_t held_walk(WorkArea& a) {
  std::uint32_t steps = 0;
  std::string before;
  for (a.go_top(); !a.eof() && steps <= kHeldRecords + 10; a.skip(1)) {
    const std::string code = field("CODE").str();
    EXPECT_LE(before, code);
    before = code;
    ++steps;
  }
  return steps;
}

ReadCountingFs& count_reads(TestRuntime& t) {
  auto fs = std::make_unique<ReadCountingFs>();
  ReadCountingFs& counting = *fs;
  t.runtime.set_fs(std::move(fs));
  return counting;
}

// Read-only and writable shared opens alike. Without the lock each step
// reads the index header (and locks around the record read); under it a
// step reads its record alone, a seek too, a page once; a pause under the
// lock costs nothing (no update can come), nor does the first walk after
// the lock goes.
TEST(FileLockReads, AWalkOrSeekUnderTheFileLockReadsNoIndexHeaderAndNoCachedPage) {
  for (const bool readonly : {false, true}) {
    SCOPED_TRACE(readonly ? "read-only" : "writable");
    TestRuntime t;
    TempDir dir;
    make_held_table(dir);
    ReadCountingFs& fs = count_reads(t);
    ASSERT_TRUE(open_held(dir, readonly));
    WorkArea& a = current_table();
    auto counted = [&](auto&& fn) {
      fs.counts = {};
      fn();
      return fs.counts;
    };
    auto seeks = [&] {
      for (std::uint32_t n = 1; n <= 40; ++n) EXPECT_TRUE(a.seek(Value(held_code(n * 7))));
    };

    // Cold, under the lock: each page read once, without the index lock.
    ASSERT_TRUE(a.lock_file());
    ReadCountingFs::Counts c = counted([&] { EXPECT_EQ(held_walk(a), kHeldRecords); });
    EXPECT_EQ(c.index_headers, 1);
    EXPECT_GT(c.index_pages, 3);
    EXPECT_EQ(c.locks, 0);
    c = counted([&] { EXPECT_EQ(held_walk(a), kHeldRecords); });
    EXPECT_EQ(c.index_headers, 0);
    EXPECT_EQ(c.index_pages, 0);
    EXPECT_EQ(c.locks, 0);
    EXPECT_LE(c.table_reads, static_cast<int>(kHeldRecords) + 4);
    c = counted(seeks);
    EXPECT_EQ(c.index_headers, 0);
    EXPECT_EQ(c.index_pages, 0);
    EXPECT_EQ(c.locks, 0);
    EXPECT_EQ(c.table_reads, 40);
    t.clock->advance(5.0);
    c = counted([&] { EXPECT_EQ(held_walk(a), kHeldRecords); });
    EXPECT_EQ(c.index_headers + c.index_pages, 0);

    // Without the lock: a header look per step, and the guard's two lock
    // calls per record read.
    a.unlock();
    c = counted([&] { EXPECT_EQ(held_walk(a), kHeldRecords); });
    EXPECT_GE(c.index_headers, static_cast<int>(kHeldRecords));
    EXPECT_EQ(c.index_pages, 0);
    EXPECT_GE(c.locks, 2 * static_cast<int>(kHeldRecords));
    c = counted(seeks);
    EXPECT_EQ(c.index_headers, 40);
    EXPECT_EQ(c.index_pages, 0);
    // A pause without the lock: the pages are read again.
    t.clock->advance(5.0);
    c = counted([&] { EXPECT_EQ(held_walk(a), kHeldRecords); });
    EXPECT_GT(c.index_pages, 3);

    // Taken again: one header look, then nothing more.
    ASSERT_TRUE(a.lock_file());
    c = counted([&] { EXPECT_EQ(held_walk(a), kHeldRecords); });
    EXPECT_EQ(c.index_headers, 1);
    EXPECT_EQ(c.index_pages, 0);
    EXPECT_EQ(c.locks, 0);
    work_areas().close_all();
  }
}

// Shared opens, read-only and writable: an index open reads the index's
// header once, under the one hold of its lock that also serves the check of
// the table's last records and the first leaf, so the move to the top that
// follows only looks at the header (no lock, no page). Then, under the
// file lock, the count is read without a transfer guard, and a record read
// again (a seek landing where the area stands) is not read from the file
// again; after the lock goes it is.
TEST(FileLockReads, AnIndexOpenReadsItsHeaderOnceAndTheFileLockSparesRereads) {
  for (const bool readonly : {false, true}) {
    SCOPED_TRACE(readonly ? "read-only" : "writable");
    TestRuntime t;
    TempDir dir;
    make_held_table(dir);
    ReadCountingFs& fs = count_reads(t);
    ASSERT_TRUE(open_held(dir, readonly, false));
    WorkArea& a = current_table();
    auto counted = [&](auto&& fn) {
      fs.counts = {};
      fn();
      return fs.counts;
    };
    ReadCountingFs::Counts c = counted([&] { ASSERT_TRUE(a.add_index(dir.file("HELDCODE.NTX"), field_key({"CODE"}))); });
    EXPECT_EQ(c.index_header_reads, 1);
    EXPECT_EQ(c.index_locks, 2);
    c = counted([&] { a.go_top(); });
    EXPECT_EQ(c.index_headers, 1);
    EXPECT_EQ(c.index_pages, 0);
    EXPECT_EQ(c.index_locks, 0);

    const std::uint32_t r = 123;
    a.go_to(r);
    c = counted([&] { ASSERT_TRUE(a.lock_file()); });
    EXPECT_EQ(c.locks, 1);
    c = counted([&] {
      EXPECT_EQ(field("CODE").str(), held_code(r));
      EXPECT_TRUE(a.seek(Value(held_code(r))));
      EXPECT_EQ(a.recno(), r);
      EXPECT_EQ(field("CODE").str(), held_code(r));
    });
    EXPECT_EQ(c.table_reads, 1);
    a.unlock();
    c = counted([&] {
      EXPECT_TRUE(a.seek(Value(held_code(r))));
      EXPECT_EQ(field("CODE").str(), held_code(r));
    });
    EXPECT_EQ(c.table_reads, 1);
    work_areas().close_all();
  }
}

// Station B appended five records with no index open (the index lacks
// them). While A holds the file lock, B's REINDEX (and settling keys) is
// refused or waited for and the index file stays as it is; once A lets go
// it goes on, keeping the record B holds; A's next walk finds the rebuilt
// index.
TEST(FileLockReads, AReindexInPlaceWaitsForAnotherStationsFileLock) {
  TestRuntime a_rt;
  TempDir dir;
  make_held_table(dir);
  ReadCountingFs& a_fs = count_reads(a_rt);
  TestRuntime b_rt;
  ASSERT_TRUE(open_held(dir, false, false));
  WorkArea& b = current_table();
  for (int n = 1; n <= 5; ++n) {
    ASSERT_TRUE(b.append());
    set_field("CODE", Value("A0000" + std::to_string(n)));
  }
  b.unlock();
  ASSERT_TRUE(b.add_index(dir.file("HELDCODE.NTX"), field_key({"CODE"}), true));
  auto as_a = [&](auto fn) {
    RuntimeScope s(a_rt.runtime);
    return fn(current_table());
  };
  {
    RuntimeScope s(a_rt.runtime);
    ASSERT_TRUE(open_held(dir, false));
  }
  ASSERT_TRUE(as_a([](WorkArea& a) { return a.lock_file(); }));
  EXPECT_EQ(as_a(held_walk), kHeldRecords);

  const std::string index_before = read_bytes(dir.file("HELDCODE.NTX"));
  // No error block: the lock failure is raised.
  EXPECT_EQ(error_of_call([&] { b.reindex(); }).gen_code, ErrorCode::Lock);
  b.go_to(b.lastrec() + 1);
  EXPECT_EQ(error_of_call([&] { b.settle_keys({1}); }).gen_code, ErrorCode::Lock);
  // The error block gives up: nothing is built, NETERR.
  int asked = 0;
  rt().error_block = Value(make_block([&](std::span<const Value>) {
    ++asked;
    return Value(false);
  }));
  b.reindex();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(work_areas().neterr);
  EXPECT_TRUE(read_bytes(dir.file("HELDCODE.NTX")) == index_before) << "the index changed under the holder";
  a_fs.counts = {};
  EXPECT_EQ(as_a(held_walk), kHeldRecords);
  EXPECT_EQ(a_fs.counts.index_headers + a_fs.counts.index_pages, 0);

  // The error block waits: A lets go meanwhile, and the rebuild goes on.
  asked = 0;
  rt().error_block = Value(make_block([&](std::span<const Value>) {
    ++asked;
    as_a([](WorkArea& a) {
      a.unlock();
      return true;
    });
    return Value(true);
  }));
  b.reindex();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(read_bytes(dir.file("HELDCODE.NTX")) == index_before) << "not rebuilt";
  a_fs.counts = {};
  EXPECT_EQ(as_a(held_walk), kHeldRecords + 5);
  EXPECT_GT(a_fs.counts.index_pages, 0);

  // Nobody holds the file: taken at once, and given back keeping the
  // record B holds.
  ASSERT_TRUE(b.lock_record(2, true));
  asked = 0;
  b.reindex();
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(as_a([](WorkArea& a) { return a.lock_record(2, true); }));
  EXPECT_TRUE(as_a([](WorkArea& a) { return a.lock_record(3, true); }));
  EXPECT_FALSE(as_a([](WorkArea& a) { return a.lock_file(); }));
  b.unlock();
  EXPECT_TRUE(as_a([](WorkArea& a) { return a.lock_file(); }));
  EXPECT_EQ(as_a(held_walk), kHeldRecords + 5);
  as_a([](WorkArea&) {
    work_areas().close_all();
    return true;
  });
  work_areas().close_all();
}

}  // namespace
}  // namespace xb::table
