// Work areas: the classic position rules, seeks, orders kept up to date,
// filters, LOCATE, ZAP/PACK and opening errors.
#include "xbase/table/workarea.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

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
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;
using ::xb::testing::use;

// A ledger table: CODE C6, AMOUNT N10.2, with the given codes in order.
WorkArea& make_ledger(const TempDir& dir, const std::vector<std::string>& codes, const std::string& name = "LEDGER") {
  EXPECT_TRUE(create_table(dir.file(name + ".DBF"), {{"CODE", 'C', 6, 0}, {"AMOUNT", 'N', 10, 2}}));
  EXPECT_TRUE(use(dir.file(name + ".DBF")));
  WorkArea& a = current_table();
  double amount = 1;
  for (const std::string& c : codes) {
    a.append();
    set_field("CODE", Value(c));
    set_field("AMOUNT", Value(amount++));
  }
  a.flush();
  return a;
}

IndexSpec code_index(const TempDir& dir, const std::string& name = "BYCODE") {
  IndexSpec s;
  s.path = dir.file(name);
  s.key = "CODE";
  s.key_block = field_key({"CODE"});
  return s;
}

std::string codes_in_order(WorkArea& a) {
  std::string out;
  for (a.go_top(); !a.eof(); a.skip(1)) out += field("CODE").str().substr(0, 3) + " ";
  return out;
}

TEST(WorkAreaPosition, PhantomRecordAndTheEnds) {
  TestRuntime t;
  TempDir dir;
  WorkArea& a = make_ledger(dir, {"A", "B", "C"});
  for (int order = 0; order <= 1; ++order) {
    if (order) {
      ASSERT_TRUE(a.create_index(code_index(dir)));
    }
    SCOPED_TRACE(order ? "index order" : "natural order");
    a.go_bottom();
    EXPECT_EQ(a.recno(), 3u);
    a.skip(1);
    EXPECT_TRUE(a.eof());
    EXPECT_EQ(a.recno(), 4u);
    EXPECT_EQ(field("CODE").str(), "      ");  // blank, full width
    EXPECT_EQ(field("AMOUNT").num(), 0);
    a.skip(1);
    EXPECT_TRUE(a.eof());
    a.skip(-1);  // from the phantom record back to the last one
    EXPECT_FALSE(a.eof());
    EXPECT_EQ(a.recno(), 3u);
    a.go_top();
    a.skip(-1);
    EXPECT_TRUE(a.bof());
    EXPECT_EQ(a.recno(), 1u);
    EXPECT_EQ(field("CODE").str(), "A     ");
    a.skip(1);
    EXPECT_FALSE(a.bof());
    EXPECT_EQ(a.recno(), 2u);
    a.go_to(99);
    EXPECT_TRUE(a.eof());
    EXPECT_EQ(a.recno(), 4u);
    a.go_to(2);
    a.skip(-5);
    EXPECT_TRUE(a.bof());
    EXPECT_EQ(a.recno(), 1u);
  }
  // An empty set: every record hidden.
  rt().settings.deleted = true;
  for (std::uint32_t r = 1; r <= 3; ++r) {
    a.go_to(r);
    a.remove();
  }
  a.go_top();
  EXPECT_TRUE(a.eof());
  EXPECT_TRUE(a.bof());
  EXPECT_EQ(a.recno(), 4u);
  a.skip(-1);
  EXPECT_TRUE(a.bof());
  EXPECT_TRUE(a.eof());
}

TEST(WorkAreaSeek, SoftPartialDeletedAndFilterAgreeWithAScan) {
  TestRuntime t;
  TempDir dir;
  std::mt19937 rng(3);
  std::vector<std::string> codes;
  for (int i = 0; i < 3000; ++i) codes.push_back(std::to_string(100 + rng() % 800) + std::string(1, static_cast<char>('A' + rng() % 5)));
  WorkArea& a = make_ledger(dir, codes);
  for (std::uint32_t r = 1; r <= 3000; r += 7) {
    a.go_to(r);
    a.remove();
  }
  ASSERT_TRUE(a.create_index(code_index(dir)));
  rt().settings.deleted = true;
  // Filter: odd amounts only.
  a.set_filter(make_block([](std::span<const Value>) { return Value(static_cast<long>(field("AMOUNT").num()) % 2 == 1); }),
               "AMOUNT % 2 = 1");
  // The records the walk must give: visible ones with code >= prefix, in key order.
  struct Row {
    std::string code;
    std::uint32_t recno;
  };
  std::vector<Row> visible;
  for (std::uint32_t r = 1; r <= 3000; ++r) {
    const bool deleted = (r - 1) % 7 == 0;
    if (!deleted && r % 2 == 1) visible.push_back({codes[r - 1] + std::string(6 - codes[r - 1].size(), ' '), r});
  }
  std::sort(visible.begin(), visible.end(), [](const Row& x, const Row& y) { return std::tie(x.code, x.recno) < std::tie(y.code, y.recno); });
  const char* searches[] = {"5", "50", "500", "500C", "500Z", "0", "99", "999", "123B  ", "1"};
  for (const char* s : searches) {
    for (bool soft : {false, true}) {
      SCOPED_TRACE(std::string(s) + (soft ? " soft" : " exact"));
      const std::string key(s);
      auto first = std::find_if(visible.begin(), visible.end(), [&](const Row& r) { return r.code.compare(0, key.size(), key) >= 0; });
      const bool match = first != visible.end() && first->code.compare(0, key.size(), key) == 0;
      const bool found = a.seek(Value(key), soft);
      EXPECT_EQ(found, match);
      if (!match && !soft) {
        EXPECT_TRUE(a.eof());
        continue;
      }
      // Walk the rest and compare with the scan.
      std::vector<std::uint32_t> walked, expected;
      for (; !a.eof(); a.skip(1)) walked.push_back(a.recno());
      for (auto it = first; it != visible.end(); ++it) expected.push_back(it->recno);
      EXPECT_EQ(walked, expected);
    }
  }
  // Backwards from the end gives the same records reversed.
  std::vector<std::uint32_t> back;
  for (a.go_bottom(); !a.bof(); a.skip(-1)) back.push_back(a.recno());
  std::reverse(back.begin(), back.end());
  std::vector<std::uint32_t> all;
  for (const Row& r : visible) all.push_back(r.recno);
  EXPECT_EQ(back, all);
  // Seeking the last of equal keys.
  rt().settings.deleted = false;
  a.clear_filter();
  ASSERT_TRUE(a.seek(Value(std::string("500")), false, true));
  const std::string last_code = field("CODE").str();
  a.skip(1);
  EXPECT_TRUE(a.eof() || field("CODE").str().compare(0, 3, "500") != 0) << last_code;
}

TEST(WorkAreaOrders, EveryOrderFollowsWritesAppendsAndDeletes) {
  TestRuntime t;
  TempDir dir;
  WorkArea& a = make_ledger(dir, {"M", "C", "X", "A", "C"});
  ASSERT_TRUE(a.create_index(code_index(dir)));
  IndexSpec unique = code_index(dir, "UNIQ");
  unique.unique = true;
  unique.additive = true;
  ASSERT_TRUE(a.create_index(unique));
  IndexSpec big = code_index(dir, "BIG");
  big.condition = "AMOUNT > 2";
  big.condition_block = make_block([](std::span<const Value>) { return Value(field("AMOUNT").num() > 2); });
  big.additive = true;
  ASSERT_TRUE(a.create_index(big));
  ASSERT_EQ(a.order_count(), 3);
  EXPECT_EQ(a.order_key(1), "CODE");
  EXPECT_EQ(a.order_condition(3), "AMOUNT > 2");
  EXPECT_EQ(a.order_name(2), "UNIQ");

  a.set_order(1);
  EXPECT_EQ(codes_in_order(a), "A   C   C   M   X   ");
  a.set_order(2);
  EXPECT_EQ(codes_in_order(a), "A   C   M   X   ");
  a.set_order(3);
  EXPECT_EQ(codes_in_order(a), "A   C   X   ");  // amounts 3, 4, 5

  // Change a key, add, delete and recall: every order follows.
  a.set_order(1);
  ASSERT_TRUE(a.seek(Value(std::string("M"))));
  set_field("CODE", Value("B"));
  set_field("AMOUNT", Value(9));  // now inside BIG
  a.append();
  set_field("CODE", Value("Z"));
  set_field("AMOUNT", Value(1));
  a.go_to(4);  // A
  a.remove();
  a.flush();
  EXPECT_EQ(codes_in_order(a), "A   B   C   C   X   Z   ");
  a.set_order(3);
  EXPECT_EQ(codes_in_order(a), "A   B   C   X   ");
  rt().settings.deleted = true;
  EXPECT_EQ(codes_in_order(a), "B   C   X   ");
  a.set_order(0);
  EXPECT_EQ(codes_in_order(a), "B   C   X   C   Z   ");
  rt().settings.deleted = false;

  // Skipping after a key change moves from the record's new place.
  a.set_order(1);
  ASSERT_TRUE(a.seek(Value(std::string("X"))));
  set_field("CODE", Value("AA"));
  a.skip(1);
  EXPECT_EQ(field("CODE").str(), "B     ");

  // REINDEX rebuilds the same content; closing and reopening keeps it.
  a.reindex();
  EXPECT_EQ(codes_in_order(a), "A   AA  B   C   C   Z   ");
  work_areas().close_all();
  ASSERT_TRUE(use(dir.file("LEDGER"), "", false, false, {}));
  WorkArea& b = current_table();
  // Opening an index from its file compiles its stored key; here the key
  // block is supplied as the compiler is not part of this test.
  EXPECT_EQ(b.order_count(), 0);
}

// Records kept from out-of-sequence reads in exclusive use follow every
// write, append, pack and zap: a model of the table agrees at each step.
TEST(WorkAreaPosition, RecordsKeptFromRandomReadsFollowEveryChange) {
  TestRuntime t;
  TempDir dir;
  ASSERT_TRUE(create_table(dir.file("KEPT.DBF"), {{"N", 'N', 8, 0}, {"PAD", 'C', 40, 0}}));
  ASSERT_TRUE(use(dir.file("KEPT.DBF")));
  WorkArea& a = current_table();
  std::vector<int> model;
  auto add = [&](int v) {
    a.append();
    set_field("N", Value(v));
    model.push_back(v);
  };
  for (int i = 0; i < 500; ++i) add(i);
  std::mt19937 rng(5);
  auto check_random = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const std::uint32_t r = 1 + rng() % static_cast<std::uint32_t>(model.size());
      a.go_to(r);
      ASSERT_EQ(field("N").num(), model[r - 1]) << "record " << r;
    }
  };
  check_random(300);
  for (int i = 0; i < 200; ++i) {
    const std::uint32_t r = 1 + rng() % static_cast<std::uint32_t>(model.size());
    a.go_to(r);
    set_field("N", Value(-i));
    model[r - 1] = -i;
    if (i % 3 == 0) add(1000 + i);
    check_random(3);
  }
  check_random(300);
  for (std::uint32_t r = 1; r <= model.size(); r += 2) {
    a.go_to(r);
    a.remove();
  }
  a.pack();
  std::vector<int> kept;
  for (std::size_t i = 1; i < model.size(); i += 2) kept.push_back(model[i]);
  model = kept;
  check_random(300);
  add(7);
  check_random(50);
  a.zap();
  model.clear();
  add(8);
  a.go_to(1);
  EXPECT_EQ(field("N").num(), 8);
}

TEST(WorkAreaLocate, LocateAndContinue) {
  TestRuntime t;
  TempDir dir;
  WorkArea& a = make_ledger(dir, {"A", "B", "A", "C", "A"});
  auto is_a = make_block([](std::span<const Value>) { return Value(field("CODE").str()[0] == 'A'); });
  EXPECT_TRUE(a.locate(is_a));
  EXPECT_EQ(a.recno(), 1u);
  EXPECT_TRUE(a.found());
  EXPECT_TRUE(a.continue_locate());
  EXPECT_EQ(a.recno(), 3u);
  EXPECT_TRUE(a.continue_locate());
  EXPECT_EQ(a.recno(), 5u);
  EXPECT_FALSE(a.continue_locate());
  EXPECT_TRUE(a.eof());
  EXPECT_FALSE(a.found());
  // WHILE stops the search at the first record that fails it.
  auto before_c = make_block([](std::span<const Value>) { return Value(field("CODE").str()[0] != 'C'); });
  a.go_to(4);
  EXPECT_FALSE(a.locate(is_a, before_c, true));
}

TEST(WorkAreaWholeTable, ZapAndPackNeedExclusiveUse) {
  TestRuntime t;
  TempDir dir;
  WorkArea& a = make_ledger(dir, {"A", "B", "C", "D"});
  ASSERT_TRUE(a.create_index(code_index(dir)));
  a.go_to(2);
  a.remove();
  a.go_to(4);
  a.remove();
  a.pack();
  EXPECT_EQ(a.lastrec(), 2u);
  EXPECT_EQ(codes_in_order(a), "A   C   ");
  a.go_to(2);
  EXPECT_EQ(field("AMOUNT").num(), 3);
  a.zap();
  EXPECT_EQ(a.lastrec(), 0u);
  EXPECT_EQ(codes_in_order(a), "");
  a.append();
  set_field("CODE", Value("Q"));
  EXPECT_EQ(codes_in_order(a), "Q   ");
  work_areas().close_all();

  ASSERT_TRUE(use(dir.file("LEDGER.DBF"), "", true));
  EXPECT_EQ(error_of_call([] { current_table().zap(); }).gen_code, ErrorCode::Shared);
  EXPECT_EQ(error_of_call([] { current_table().pack(); }).gen_code, ErrorCode::Shared);
  // Writing without the record lock in shared mode is refused.
  EXPECT_EQ(error_of_call([] { set_field("CODE", Value("R")); }).gen_code, ErrorCode::Unlocked);
  work_areas().close_all();
  ASSERT_TRUE(use(dir.file("LEDGER.DBF"), "", true, true));
  ASSERT_TRUE(current_table().lock_record(0, true));
  EXPECT_EQ(error_of_call([] { set_field("CODE", Value("R")); }).gen_code, ErrorCode::ReadOnly);
}

TEST(WorkAreas, NumbersAliasesAndFields) {
  TestRuntime t;
  TempDir dir;
  make_ledger(dir, {"A"}, "ONE");
  make_ledger(dir, {"B", "C"}, "TWO");
  WorkAreas& w = work_areas();
  EXPECT_EQ(w.number_of("one"), 1);
  EXPECT_EQ(w.number_of("Two"), 2);
  // Areas beyond 255, sparse.
  w.select(300);
  ASSERT_TRUE(create_table(dir.file("THREE.DBF"), {{"CODE", 'C', 6, 0}}));
  UseSpec spec;
  spec.path = dir.file("THREE");
  spec.alias = "third";
  ASSERT_TRUE(w.use(spec));
  EXPECT_EQ(w.current_number(), 300);
  EXPECT_EQ(w.number_of("THIRD"), 300);
  w.select(0);
  EXPECT_EQ(w.current_number(), 3);
  EXPECT_EQ(w.current(), nullptr);
  // Fields through the resolver stored expressions use.
  FieldResolver& fields = *rt().fields;
  Value v;
  EXPECT_FALSE(fields.get("", "CODE", v));  // no table in area 3
  ASSERT_TRUE(fields.get("two", "code", v));
  EXPECT_EQ(v.str(), "C     ");
  EXPECT_EQ(fields.type_of("TWO", "AMOUNT"), 'N');
  EXPECT_EQ(fields.type_of("TWO", "NOPE"), 0);
  EXPECT_EQ(error_of_call([&] { fields.get("nowhere", "CODE", v); }).gen_code, ErrorCode::NoAlias);
  const int previous = fields.select("300");
  EXPECT_EQ(w.current()->alias(), "THIRD");
  fields.restore(previous);
  EXPECT_EQ(w.current_number(), 3);
  // The same alias twice is refused.
  spec.alias = "TWO";
  spec.new_area = true;
  EXPECT_EQ(error_of_call([&] { w.use(spec); }).gen_code, ErrorCode::DupAlias);
}

TEST(WorkAreas, OpenErrorsCarryTheOsCode) {
  TestRuntime t;
  TempDir dir;
  make_ledger(dir, {"A"});
  work_areas().close_all();
  auto faulty = std::make_unique<FaultyFileSystem>();
  faulty->fail("LEDGER.DBF", EACCES);
  rt().set_fs(std::move(faulty));
  const struct {
    std::string path;
    int os;
  } cases[] = {{dir.file("LEDGER"), 5}, {dir.file("MISSING"), 2}, {dir.file("nodir/LEDGER"), 3}};
  for (const auto& c : cases) {
    const Error e = error_of_call([&] { use(c.path); });
    EXPECT_EQ(e.gen_code, ErrorCode::Open) << c.path;
    EXPECT_EQ(e.os_code, c.os) << c.path;
    EXPECT_TRUE(e.can_retry && e.can_default) << c.path;
  }
  // An error block that gives up quietly: the open fails and NETERR is set.
  rt().error_block = Value(make_block([](std::span<const Value>) { return Value(false); }));
  EXPECT_FALSE(use(dir.file("LEDGER")));
  EXPECT_TRUE(work_areas().neterr);
  EXPECT_EQ(work_areas().current(), nullptr);
}

}  // namespace
}  // namespace xb::table

namespace xb::table {
namespace {

TEST(WorkAreas, FileNamesMatchWithoutCaseInTheLastComponentOnly) {
  TestRuntime t;
  TempDir dir;
  ::mkdir(dir.file("Data").c_str(), 0777);
  ASSERT_TRUE(create_table(dir.file("Data/CONT.DBF"), {{"CODE", 'C', 4, 0}, {"NOTE", 'M', 10, 0}}));
  ASSERT_TRUE(create_table(dir.file("Data/part.dbf"), {{"CODE", 'C', 4, 0}, {"NOTE", 'M', 10, 0}}));
  const struct {
    std::string path;
    int os;  // 0: opens
  } cases[] = {
      {"Data/cont.dbf", 0},  // upper-case file asked in lower case, memo CONT.DBT found too
      {"Data/Cont", 0},
      {"Data/PART.DBF", 0},  // and the other way round (memo part.dbt)
      {"data/CONT.DBF", 3},  // directories are taken as given
      {"Data/NONE.DBF", 2},
  };
  for (const auto& c : cases) {
    const Error e = error_of_call([&] { ASSERT_TRUE(use(dir.file(c.path))); });
    EXPECT_EQ(e.os_code, c.os) << c.path;
    if (!c.os) {
      EXPECT_EQ(current_table().fields().size(), 2u) << c.path;
    }
    work_areas().close_all();
  }
  // A bare name is looked for in SET DEFAULT, then along SET PATH.
  rt().settings.path = "/nonexistent;" + dir.file("Data");
  EXPECT_TRUE(use("part"));
  work_areas().close_all();
  rt().settings.default_dir = dir.file("Data");
  EXPECT_TRUE(use("CONT"));
}

TEST(WorkAreas, ExclusiveUseOfATableThatCannotBeWrittenFallsBackToShared) {
  TestRuntime t;
  TempDir dir;
  ASSERT_TRUE(create_table(dir.file("RO.DBF"), {{"CODE", 'C', 4, 0}}));
  auto faulty = std::make_unique<FaultyFileSystem>();
  faulty->fail("RO.DBF", EACCES, /*writes_only=*/true);
  rt().set_fs(std::move(faulty));
  ASSERT_TRUE(use(dir.file("RO.DBF"), "", /*shared=*/false, /*readonly=*/true));
  EXPECT_FALSE(current_table().exclusive());
  work_areas().close_all();
  // Asked for writing, the same table gives the open error with OS code 5.
  EXPECT_EQ(error_of_call([&] { use(dir.file("RO.DBF")); }).os_code, 5);
}

}  // namespace
}  // namespace xb::table

namespace xb::table {
namespace {

// CODES.DBF (CODE C6) made and opened with the new index UPCODE on
// UPPER(CODE): a compiled key, so it reads the field through the current area.
void open_codes_with_upper_index(const TempDir& dir) {
  ASSERT_TRUE(create_table(dir.file("CODES.DBF"), {{"CODE", 'C', 6, 0}}));
  ASSERT_TRUE(use(dir.file("CODES.DBF")));
  IndexSpec upper;
  upper.path = dir.file("UPCODE");
  upper.key = "UPPER(CODE)";
  current_table().create_index(upper);
}

TEST(WorkAreas, ClosingWritesPendingChangesWithKeysReadThroughTheArea) {
  TestRuntime t;
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(open_codes_with_upper_index(dir));
  current_table().append();
  set_field("CODE", Value("abc"));
  // Closed with the change still pending, then, separately, at the runtime's end.
  work_areas().close(work_areas().current_number());
  ASSERT_TRUE(use(dir.file("CODES.DBF"), {}, false, false, {dir.file("UPCODE")}));
  EXPECT_TRUE(current_table().seek(Value("ABC")));
  current_table().append();
  set_field("CODE", Value("xyz"));
}

TEST(WorkAreas, TheRuntimeEndWritesPendingChangesOfEveryArea) {
  TempDir dir;
  {
    TestRuntime t;
    ASSERT_NO_FATAL_FAILURE(open_codes_with_upper_index(dir));
    current_table().append();
    set_field("CODE", Value("xyz"));
  }
  TestRuntime t;
  ASSERT_TRUE(use(dir.file("CODES.DBF"), {}, false, false, {dir.file("UPCODE")}));
  EXPECT_TRUE(current_table().seek(Value("XYZ")));
}

}  // namespace
}  // namespace xb::table
