// Batched appends to a table whose orders are open: keys that sort before,
// between and after the existing ones, duplicates among them and of existing
// keys, over several batches and a move in the middle, land in every order
// (a unique order keeping the first record of a key); a shared open needs
// the file lock; another station opening and walking the table while a
// batch stands between its count and its keys gets no error, and finds
// every record in every order once the batch is over.
#include "xbase/table/bulk_append.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/test_runtime.h"
#include "xbase/filesystem.h"
#include "xbase/table/areas.h"
#include "xbase/table/ntx_format.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::field;
using ::xb::testing::set_field;
using ::xb::testing::Station;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;

using BulkEntries = std::vector<std::pair<std::string, std::uint32_t>>;

std::string bulk_code(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "K%07d", n);
  return b;
}

std::vector<std::string> bulk_index_files(const TempDir& dir) {
  return {dir.file("BACODE.NTX"), dir.file("BAGRP.NTX"), dir.file("BAUNIQ.NTX")};
}

// BA.DBF: 20 records, codes K0002000 .. K0040000 (every 2,000), indexed by
// CODE, by GRP+CODE, and uniquely by GRP.
void make_bulk_table(const TempDir& dir) {
  ASSERT_TRUE(create_table(dir.file("BA.DBF"), {{"CODE", 'C', 8, 0}, {"GRP", 'C', 2, 0}, {"NOTE", 'C', 200, 0}}));
  ASSERT_TRUE(::xb::testing::use(dir.file("BA.DBF")));
  WorkArea& a = current_table();
  for (int i = 1; i <= 20; ++i) {
    a.append();
    set_field("CODE", Value(bulk_code(i * 2000)));
    set_field("GRP", Value(std::to_string(i % 3)));
  }
  const char* keys[] = {"CODE", "GRP+CODE", "GRP"};
  for (int i = 0; i < 3; ++i) {
    IndexSpec s;
    s.path = bulk_index_files(dir)[static_cast<std::size_t>(i)];
    s.key = keys[i];
    s.unique = i == 2;
    s.additive = true;
    ASSERT_TRUE(a.create_index(s));
  }
  work_areas().close_all();
}

// Order n's entries as a walk meets them: the record's key fields and number.
BulkEntries bulk_walk(WorkArea& a, int n) {
  BulkEntries out;
  a.set_order(n);
  for (a.go_top(); !a.eof(); a.skip(1)) {
    const std::string code = field("CODE").str();
    out.emplace_back(n == 1 ? code : field("GRP").str() + (n == 2 ? code : ""), a.recno());
  }
  return out;
}

// What each order must hold: the table's records by key, then number (a
// unique order: the first record of each key).
BulkEntries bulk_expected(WorkArea& a, int n) {
  BulkEntries out;
  a.set_order(0);
  for (a.go_top(); !a.eof(); a.skip(1)) {
    const std::string code = field("CODE").str();
    out.emplace_back(n == 1 ? code : field("GRP").str() + (n == 2 ? code : ""), a.recno());
  }
  std::sort(out.begin(), out.end());
  if (n == 3) {
    out.erase(std::unique(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
              out.end());
  }
  return out;
}

TEST(BulkAppend, KeysBeforeBetweenAndAfterWithDuplicatesInEveryOrder) {
  TestRuntime t;
  TempDir dir;
  make_bulk_table(dir);
  ASSERT_TRUE(::xb::testing::use(dir.file("BA.DBF"), "BA", false, false, bulk_index_files(dir)));
  WorkArea& a = current_table();
  // 211-byte records: 12,000 make three batches of about 1 MB.
  constexpr int kAdded = 12000;
  {
    BulkAppend bulk(a);
    for (int j = 0; j < kAdded; ++j) {
      ASSERT_TRUE(a.append(false));
      EXPECT_EQ(a.recno(), static_cast<std::uint32_t>(21 + j));
      // 0 .. 44,995 in steps of 5: before K0002000, between the existing
      // codes, past K0040000, some equal to them; from 9,000 on each code
      // comes again.
      set_field("CODE", Value(bulk_code((j * 7919) % 9000 * 5)));
      set_field("GRP", Value(std::to_string(j % 4)));
      set_field("NOTE", Value("n" + std::to_string(j)));
      if (j == 5000) {
        // A move writes out what is queued; the numbers hold.
        a.go_to(3);
        EXPECT_EQ(field("CODE").str(), bulk_code(6000));
        a.go_to(21 + j);
        EXPECT_EQ(field("NOTE").str().substr(0, 5), "n5000");
      }
    }
    bulk.finish();
  }
  EXPECT_EQ(a.lastrec(), static_cast<std::uint32_t>(20 + kAdded));
  for (std::uint32_t r : {21u, 5021u, 5022u, 12020u}) {
    a.go_to(r);
    EXPECT_EQ(field("NOTE").str().substr(0, 6), ("n" + std::to_string(r - 21) + "      ").substr(0, 6));
    EXPECT_FALSE(a.deleted());
  }
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(::xb::testing::error_of_call([&] { a.verify_order(n); }).gen_code, ErrorCode::None);
    const BulkEntries expected = bulk_expected(a, n);
    EXPECT_EQ(bulk_walk(a, n), expected);
  }
  EXPECT_EQ(bulk_walk(a, 3).size(), 4u);  // "0 ", "1 ", "2 ", "3 ": the first record of each
  work_areas().close_all();
  // Nothing is left announced: a fresh open finds no crash signs.
  ASSERT_TRUE(::xb::testing::use(dir.file("BA.DBF"), "BA", true, true, bulk_index_files(dir)));
  EXPECT_FALSE(current_table().dbf().crash_signs());
  EXPECT_EQ(bulk_walk(current_table(), 1).size(), static_cast<std::size_t>(20 + kAdded));
}

// Number keys made from the record bytes in a batch: exact and rounded
// values, negative ones, a blank field and one too wide for its STR() width
// (asterisks) land under the keys the expressions give, in an index made
// here and in one opened from its file.
TEST(BulkAppend, NumberKeysInABatchAreTheExpressionsKeys) {
  TestRuntime t;
  TempDir dir;
  ASSERT_TRUE(create_table(dir.file("BN.DBF"), {{"AMT", 'N', 10, 2}, {"CODE", 'C', 4, 0}}));
  const std::vector<std::string> files = {dir.file("BNAMT.NTX"), dir.file("BNSTR.NTX")};
  const char* keys[] = {"STR(AMT,10,2)", "STR(AMT,6)+CODE"};
  const double amounts[] = {12.5, -0.5, 1234567.89, 0, -99999.99, 0.05, 7, 2.675, -12.345};
  for (const bool reopened : {false, true}) {
    SCOPED_TRACE(reopened);
    if (reopened) {
      ASSERT_TRUE(::xb::testing::use(dir.file("BN.DBF"), "BN", false, false, files));
    } else {
      ASSERT_TRUE(::xb::testing::use(dir.file("BN.DBF")));
      for (int i = 0; i < 2; ++i) {
        IndexSpec s;
        s.path = files[static_cast<std::size_t>(i)];
        s.key = keys[i];
        s.additive = true;
        ASSERT_TRUE(current_table().create_index(s));
      }
    }
    WorkArea& a = current_table();
    {
      BulkAppend bulk(a);
      for (int j = 0; j < 300; ++j) {
        ASSERT_TRUE(a.append(false));
        if (j % 10 != 9) set_field("AMT", Value(amounts[j % 9]));
        set_field("CODE", Value(std::to_string(j % 7)));
        if (j == 150) a.go_to(1);  // the rest in a second batch
      }
      bulk.finish();
    }
    for (int n = 1; n <= 2; ++n) {
      SCOPED_TRACE(n);
      EXPECT_EQ(::xb::testing::error_of_call([&] { a.verify_order(n); }).gen_code, ErrorCode::None);
      a.set_order(n);
      std::size_t walked = 0;
      for (a.go_top(); !a.eof(); a.skip(1)) ++walked;
      EXPECT_EQ(walked, reopened ? 600u : 300u);
    }
    work_areas().close_all();
  }
}

TEST(BulkAppend, ASharedOpenNeedsTheFileLock) {
  TestRuntime t;
  TempDir dir;
  make_bulk_table(dir);
  ASSERT_TRUE(::xb::testing::use(dir.file("BA.DBF"), "BA", true, false, bulk_index_files(dir)));
  WorkArea& a = current_table();
  EXPECT_THROW(BulkAppend refused(a), std::logic_error);
  ASSERT_TRUE(a.lock_file());
  {
    BulkAppend bulk(a);
    ASSERT_TRUE(a.append(false));
    set_field("CODE", Value(bulk_code(1)));
    bulk.finish();
  }
  a.unlock();
  a.set_order(1);
  a.go_top();
  EXPECT_EQ(field("CODE").str(), bulk_code(1));
  EXPECT_EQ(a.recno(), 21u);
}

// The machine's file system, stopping once before the first write lock of
// an index it takes when armed: a batch then has its records counted and
// none of their keys in.
class BulkPauseFs final : public PosixFileSystem {
 public:
  explicit BulkPauseFs(const Station::Channel& ch) : ch_(ch) {}
  bool armed = false;
  int lock(int fd, int cmd, short type, std::int64_t start, std::int64_t len) override {
    if (armed && cmd == F_OFD_SETLKW && type == F_WRLCK && start == ntx::kLockOffset) {
      armed = false;
      ch_.say('P');
      ch_.hear();
    }
    return PosixFileSystem::lock(fd, cmd, type, start, len);
  }

 private:
  Station::Channel ch_;
};

TEST(BulkAppend, AnotherStationReadsWhileABatchIsCountedButNotKeyed) {
  TestRuntime t;
  TempDir dir;
  make_bulk_table(dir);
  constexpr int kAdded = 30;
  Station writer([&](const Station::Channel& ch) {
    auto fs = std::make_unique<BulkPauseFs>(ch);
    BulkPauseFs& pause = *fs;
    rt().set_fs(std::move(fs));
    if (!::xb::testing::use(dir.file("BA.DBF"), "BA", true, false, bulk_index_files(dir))) return;
    WorkArea& a = current_table();
    if (!a.lock_file()) return;
    BulkAppend bulk(a);
    pause.armed = true;
    for (int j = 0; j < kAdded; ++j) {
      a.append(false);
      set_field("CODE", Value(bulk_code(j * 1500)));
      set_field("GRP", Value("9"));
    }
    bulk.finish();
    a.unlock();
    ch.say('D');
    ch.hear();
  });
  ASSERT_EQ(writer.hear(), 'P');
  // Between the count and the keys: read-only and writable opens, walks in
  // every order, the whole check of each order.
  for (const bool readonly : {true, false}) {
    SCOPED_TRACE(readonly);
    const Error e = ::xb::testing::error_of_call([&] {
      ASSERT_TRUE(::xb::testing::use(dir.file("BA.DBF"), "", true, readonly, bulk_index_files(dir)));
      WorkArea& a = current_table();
      EXPECT_EQ(a.lastrec(), static_cast<std::uint32_t>(20 + kAdded));
      for (int n = 1; n <= 3; ++n) {
        a.verify_order(n);
        EXPECT_EQ(bulk_walk(a, n).size(), n == 3 ? 3u : 20u);
      }
      // The new records, read in natural order, are whole.
      a.go_to(21 + 7);
      EXPECT_EQ(field("CODE").str(), bulk_code(7 * 1500));
      EXPECT_EQ(field("GRP").str(), "9 ");
    });
    EXPECT_EQ(e.gen_code, ErrorCode::None) << e.summary();
    work_areas().close_all();
  }
  writer.say('g');
  ASSERT_EQ(writer.hear(), 'D');
  ASSERT_TRUE(::xb::testing::use(dir.file("BA.DBF"), "", true, true, bulk_index_files(dir)));
  WorkArea& a = current_table();
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(::xb::testing::error_of_call([&] { a.verify_order(n); }).gen_code, ErrorCode::None);
    EXPECT_EQ(bulk_walk(a, n), bulk_expected(a, n));
  }
  work_areas().close_all();
  writer.say('e');
  EXPECT_EQ(writer.finish(), 0);
}

}  // namespace
}  // namespace xb::table
