// What a table looks like after an interrupted or failed write: the header
// count written with every append (exclusive opens too), the date of last
// update with every change, and a failed append or update (a full disk, a
// key that cannot be computed) leaving the table, its memo file and its
// indexes as they were.
#include <gtest/gtest.h>

#include <cerrno>

#include "support/test_runtime.h"
#include "xbase/filesystem.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::error_of_call;
using ::xb::testing::field;
using ::xb::testing::field_key;
using ::xb::testing::read_bytes;
using ::xb::testing::set_field;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;
using ::xb::testing::use;

std::uint32_t count_on_disk(const std::string& path) {
  const std::string b = read_bytes(path);
  return dbf::get32(reinterpret_cast<const std::uint8_t*>(b.data()) + 4);
}

TEST(TableDurability, ExclusiveAppendsCountEachRecordAndChangesDateTheHeader) {
  TestRuntime t;
  TempDir dir;
  ASSERT_TRUE(create_table(dir.file("T.DBF"), {{"CODE", 'C', 6, 0}}));
  ASSERT_TRUE(use(dir.file("T.DBF")));
  WorkArea& a = current_table();
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(a.append());
    // Counted as soon as it is there, not at COMMIT or close: a process
    // killed now leaves a table whose count covers its records.
    EXPECT_EQ(count_on_disk(dir.file("T.DBF")), static_cast<std::uint32_t>(i));
    set_field("CODE", Value("X"));
  }
  a.flush();
  // A change on another day dates the header, without an append.
  t.clock->set(Date::from_ymd(2026, 3, 9), 10 * 3600.0);
  a.go_to(2);
  set_field("CODE", Value("Y"));
  a.flush();
  const std::string b = read_bytes(dir.file("T.DBF"));
  EXPECT_EQ(static_cast<int>(b[1]), 126);
  EXPECT_EQ(static_cast<int>(b[2]), 3);
  EXPECT_EQ(static_cast<int>(b[3]), 9);
  EXPECT_EQ(count_on_disk(dir.file("T.DBF")), 3u);
}

// The state a failed operation must leave: the table's bytes, the memo
// file's live texts, and every index walked in order.
struct Snapshot {
  std::string dbf;
  std::vector<std::string> memos;
  std::vector<std::vector<std::pair<std::string, std::uint32_t>>> walks;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const TempDir& dir) {
  WorkArea& a = current_table();
  Snapshot s;
  s.dbf = read_bytes(dir.file("T.DBF"));
  const int was = a.order();
  a.set_order(0);
  for (a.go_top(); !a.eof(); a.skip(1)) s.memos.push_back(field("NOTE").str());
  for (int order = 1; order <= a.order_count(); ++order) {
    a.set_order(order);
    s.walks.emplace_back();
    for (a.go_top(); !a.eof(); a.skip(1)) s.walks.back().emplace_back(a.current_key(order), a.recno());
  }
  a.set_order(was);
  return s;
}

// A key that cannot be computed for the code "BAD" nor for a blank record
// (the blank one at the end of the table excepted, whose key tells an
// index's type when it is opened).
BlockPtr picky_key() {
  return make_block([](std::span<const Value>) {
    WorkArea& a = current_table();
    const std::string code = a.get(a.field_index("CODE")).str();
    if (code == "BAD   " || (code == "      " && !a.eof()))
      raise_fatal(Error::generic(ErrorCode::Arg, "BASE", 1001, "key of " + code));
    return Value(code);
  });
}

// Closes T, puts the runtime on a file system whose disk can be filled, and
// opens T again with its index BYCODE.
FaultyFileSystem& reopen_on_faulty_disk(const TempDir& dir, bool shared) {
  work_areas().close_all();
  auto faulty = std::make_unique<FaultyFileSystem>();
  FaultyFileSystem& fs = *faulty;
  rt().set_fs(std::move(faulty));
  EXPECT_TRUE(use(dir.file("T.DBF"), "T", shared, false, {}));
  EXPECT_TRUE(current_table().add_index(dir.file("BYCODE.NTX"), field_key({"CODE"})));
  return fs;
}

TEST(TableDurability, FailedAppendsAndUpdatesLeaveTheTableAsBefore) {
  for (const bool shared : {false, true}) {
    TestRuntime t;
    TempDir dir;
    ASSERT_TRUE(create_table(dir.file("T.DBF"), {{"CODE", 'C', 6, 0}, {"NOTE", 'M', 10, 0}}));
    ASSERT_TRUE(use(dir.file("T.DBF")));
    WorkArea& a = current_table();
    for (int i = 0; i < 30; ++i) {
      a.append();
      set_field("CODE", Value(std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i)));
      set_field("NOTE", Value("memo " + std::to_string(i)));
    }
    for (const char* name : {"BYCODE", "PICKY"}) {
      IndexSpec s;
      s.path = dir.file(name);
      s.key = "CODE";
      s.key_block = std::string(name) == "PICKY" ? nullptr : field_key({"CODE"});
      s.additive = true;
      ASSERT_TRUE(a.create_index(s));
    }
    FaultyFileSystem& fs = reopen_on_faulty_disk(dir, shared);
    WorkArea& b = current_table();
    ASSERT_TRUE(b.add_index(dir.file("PICKY.NTX"), picky_key()));
    const std::string mode = shared ? "shared" : "exclusive";

    struct Case {
      const char* what;
      const char* full;  // the file that cannot grow, or none
      ErrorCode error;
      std::function<void()> operation;
    };
    const Case cases[] = {
        {"append, key of the blank record cannot be computed", nullptr, ErrorCode::Arg, [&] { b.append(); }},
        {"update, new key cannot be computed", nullptr, ErrorCode::Arg,
         [&] {
           b.go_to(5);
           if (shared) b.lock_record(0, true);
           set_field("CODE", Value("BAD"));
           b.flush();
         }},
        {"append, table file full", "T.DBF", ErrorCode::Write,
         [&] {
           b.set_order(0);  // (no key to compute first: the picky order is left out)
           b.clear_indexes();
           b.append();
         }},
        {"memo update, memo file full", "T.DBT", ErrorCode::Write,
         [&] {
           b.go_to(7);
           if (shared) b.lock_record(0, true);
           set_field("NOTE", Value(std::string(3000, 'z')));
           b.flush();
         }},
    };
    for (const Case& c : cases) {
      const Snapshot before = snapshot(dir);
      if (c.full) fs.fill(c.full);
      const Error e = error_of_call(c.operation);
      fs.clear();
      EXPECT_EQ(e.gen_code, c.error) << mode << ": " << c.what;
      // Indexes as they were opened again, so the walk covers them all.
      if (b.order_count() < 2) {
        ASSERT_TRUE(b.add_index(dir.file("BYCODE.NTX"), field_key({"CODE"})));
        ASSERT_TRUE(b.add_index(dir.file("PICKY.NTX"), picky_key()));
      }
      b.unlock();
      EXPECT_TRUE(snapshot(dir) == before) << mode << ": " << c.what;
      EXPECT_EQ(b.lastrec(), 30u) << mode << ": " << c.what;
    }
    work_areas().close_all();
  }
}

// Appends that find the index file full: whichever append first needs a new
// index page fails, and leaves everything as before it.
TEST(TableDurability, AppendsIntoAFullIndexFileLeaveTheTableAsBefore) {
  for (const bool shared : {false, true}) {
    TestRuntime t;
    TempDir dir;
    ASSERT_TRUE(create_table(dir.file("T.DBF"), {{"CODE", 'C', 6, 0}, {"NOTE", 'M', 10, 0}}));
    ASSERT_TRUE(use(dir.file("T.DBF")));
    IndexSpec s;
    s.path = dir.file("BYCODE");
    s.key = "CODE";
    s.key_block = field_key({"CODE"});
    ASSERT_TRUE(current_table().create_index(s));
    FaultyFileSystem& fs = reopen_on_faulty_disk(dir, shared);
    WorkArea& b = current_table();
    const std::string mode = shared ? "shared" : "exclusive";
    // Appends that find the index file full: whichever append first needs a
    // new index page fails, and leaves everything as before it.
    b.set_order(1);
    bool failed = false;
    for (int i = 0; i < 200 && !failed; ++i) {
      const Snapshot before = snapshot(dir);
      const std::uint32_t count = b.lastrec();
      fs.fill("BYCODE.NTX");
      const Error e = error_of_call([&] {
        b.append();
        set_field("CODE", Value("N" + std::to_string(1000 + i)));
        b.unlock();
      });
      fs.clear();
      if (e.gen_code == ErrorCode::None) continue;
      failed = true;
      EXPECT_EQ(e.gen_code, ErrorCode::Write) << mode;
      b.unlock();
      const Snapshot after = snapshot(dir);
      if (after.dbf.size() == before.dbf.size()) {
        // The blank record's key found no room: nothing was added.
        EXPECT_TRUE(after == before) << mode;
        EXPECT_EQ(b.lastrec(), count) << mode;
      } else {
        // The record came in, its key did not: the change of the code was
        // not written and the record stands in the index with its blank key.
        EXPECT_EQ(b.lastrec(), count + 1) << mode;
        EXPECT_EQ(after.walks[0].size(), count + 1) << mode;
      }
    }
    EXPECT_TRUE(failed) << mode << ": the index never needed a new page";
    work_areas().close_all();
  }
}

}  // namespace
}  // namespace xb::table
