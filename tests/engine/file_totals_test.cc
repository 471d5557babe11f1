// Total rows per group and the centralisation of an engine file by a list:
// a second run of the totals gives the same rows, the lists and fields that
// are not there, centralised groups with their sums and memos, the total
// rows left out, the indexes rebuilt, a shared file taken exclusively, and
// the original kept beside as MEXP_, and a number marked as too wide kept
// marked in the totals over it.
#include "engine/file_totals.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/list_totals.h"
#include "engine/operation_pass.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/station.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"

namespace engine {
namespace {

using xb::Value;

struct TotalsFixture {
  explicit TotalsFixture(bool with_row_type = true) {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    testing::CmpsRow row_type = testing::cmps_row("J_", 'C', 1);
    testing::CmpsRow j01 = testing::cmps_row("J_01", 'C', 5);
    j01.ll = "X=";
    testing::CmpsRow j03 = testing::cmps_row("J_03", 'N', 8, 2);
    j03.ll = "TT";
    testing::CmpsRow j04 = testing::cmps_row("J_04", 'C', 10);
    j04.ll = "U";
    testing::CmpsRow j05 = testing::cmps_row("J_05", 'M', 10);
    j05.ll = " X";
    c.cmps = {j01, j03, j04, j05};
    if (with_row_type) c.cmps.insert(c.cmps.begin(), row_type);
    testing::TflRow list1 = testing::tfl_row("J_", kTflList, "01", "Lista notite");
    list1.tipl = "L";
    list1.gr = {"J_01"};
    testing::TflRow list2 = testing::tfl_row("J_", kTflList, "02", "Centralizare");
    list2.tipl = "L";
    c.tfl = {list1, list2, testing::tfl_row("J_", kTflList, "03", "")};
    std::vector<testing::FixtureRow> rows;
    const auto add = [&rows, with_row_type](const char* type, const char* key, double n, const char* u, const char* memo) {
      testing::FixtureRow r = {{"SJ_01", Value(key)}, {"SJ_03", Value(n)}, {"SJ_04", Value(u)}, {"SJ_05", Value(memo)}};
      if (with_row_type) r.push_back({"SJ_", Value(type)});
      rows.push_back(r);
    };
    add(" ", "A", 1, "x", "memo A1");
    add(" ", "B", 4, "y", "memo B1");
    add(" ", "A", 2.5, "x", "");
    add(" ", "B", 0, "", "");
    add("T", "A", 100, "z", "");  // an old total row
    make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {"SJ_01", "STR(SJ_03,8,2)"}, {rows}, {}}});
    host.declare(dir.path + "/", {"J_"});
    xb::eval_text("X_SETFIS(1)");
  }
  xb::table::WorkArea& open(const char* mode) {
    EXPECT_TRUE(services::H_USEALIAS(Value("j_"), nullptr, mode));
    return *xb::table::work_areas().find("j_");
  }
  // key -> {count, sum of J_03, J_04, memo} of the visible rows of `type`.
  struct Seen {
    int count = 0;
    double sum = 0;
    std::string u, memo;
  };
  std::map<std::string, Seen> rows_of(xb::table::WorkArea& a, const char* type) {
    std::map<std::string, Seen> out;
    for (a.go_top(); !a.eof(); a.skip(1)) {
      if (a.deleted()) continue;
      const int rt = a.field_index("SJ_");
      if (rt >= 0 && xb::trim(a.raw(rt)) != type) continue;
      Seen& s = out[xb::trim(a.raw(a.field_index("SJ_01")))];
      ++s.count;
      s.sum += a.get(a.field_index("SJ_03")).num();
      s.u = xb::trim(a.raw(a.field_index("SJ_04")));
      s.memo = a.get(a.field_index("SJ_05")).str();
    }
    return out;
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
};

TEST(FileTotals, TwoRunsGiveTheSameTotalRows) {
  TotalsFixture f;
  xb::table::WorkArea& a = f.open("S");
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(file_totals(Value("01")));
    const auto totals = f.rows_of(a, "T");
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals.at("A").count, 1);
    EXPECT_DOUBLE_EQ(totals.at("A").sum, 3.5);
    EXPECT_EQ(totals.at("A").u, "x");
    EXPECT_DOUBLE_EQ(totals.at("B").sum, 4);
    EXPECT_EQ(totals.at("B").u, "y");  // the empty value is passed over
    const auto plain = f.rows_of(a, "");
    EXPECT_EQ(plain.at("A").count, 2);
    EXPECT_DOUBLE_EQ(plain.at("A").sum, 3.5);
  }
  EXPECT_EQ(xb::eval_text("FIS_TOTAL(1)").logical(), true);  // a number names the list too
  EXPECT_EQ(f.rows_of(a, "T").size(), 2u);

  // Under an operation filter only its records are totalled; the other
  // group's total row is outside it and stays.
  build_operation_filter("J_01", "'B'");
  ASSERT_TRUE(file_totals(Value("01")));
  drop_operation_filter();
  const auto filtered = f.rows_of(a, "T");
  EXPECT_EQ(filtered.at("A").count, 1);
  EXPECT_EQ(filtered.at("B").count, 1);
  EXPECT_DOUBLE_EQ(filtered.at("B").sum, 4);
}

// The messages shown meanwhile, collected in batch mode.
std::string totals_messages(const std::function<void()>& body) {
  xb::PrivateFrame batch;
  batch.declare("APELBAT", Value(true));
  ui::H_SETBAT(Value(true), Value(), Value());
  body();
  std::string out;
  for (const Value& m : ui::H_MESBAT("*** .").arr().items) out += m.str() + "|";
  ui::H_SETBAT(Value(false), Value(), Value());
  return out;
}

TEST(FileTotals, ListsAndFieldsThatAreNotThere) {
  {
    TotalsFixture f;
    f.open("S");
    const std::string shown = totals_messages([] {
      EXPECT_FALSE(file_totals(Value("07")));
      EXPECT_FALSE(file_totals(Value("03")));  // a row without a name
      EXPECT_FALSE(file_totals(Value(true)));
    });
    EXPECT_NE(shown.find("Tip lista 07 absent sau nedefinit"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Tip lista 03 absent sau nedefinit"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Tip lista nedefinit/incorect definit in fis_total()"), std::string::npos) << shown;
  }
  TotalsFixture f(false);
  f.open("S");
  const std::string shown = totals_messages([] { EXPECT_FALSE(file_totals(Value("01"))); });
  EXPECT_NE(shown.find("Cimpul:J_  - tip rind absent/inchis"), std::string::npos) << shown;
}

// A sum wider than its N 8.2 field is kept as asterisks over the field and
// said once; the other groups' sums and the run itself go on.
TEST(FileTotals, ASumWiderThanItsFieldIsMarked) {
  for (const bool centralised : {false, true}) {
    SCOPED_TRACE(centralised ? "centralisation" : "totals");
    TotalsFixture f;
    xb::table::WorkArea& a = f.open("E");
    const int amount = a.field_index("SJ_03");
    for (const std::uint32_t recno : {1u, 3u}) {  // the two ordinary rows of A
      a.go_to(recno);
      a.put(amount, Value(60000));
    }
    a.flush();
    std::string shown = totals_messages([&] {
      if (centralised) EXPECT_TRUE(centralise("J_", Value("02")));
      else EXPECT_TRUE(file_totals(Value("01")));
    });
    EXPECT_NE(shown.find("Total prea mare pentru cimp, marcat cu *: J_03"), std::string::npos) << shown;
    xb::table::WorkArea& b = *xb::table::work_areas().find("j_");
    std::map<std::string, std::string> raw;
    for (b.go_top(); !b.eof(); b.skip(1)) {
      if (b.deleted() || (!centralised && xb::trim(b.raw(b.field_index("SJ_"))) != "T")) continue;
      raw[xb::trim(b.raw(b.field_index("SJ_01")))] = b.raw(b.field_index("SJ_03"));
    }
    EXPECT_EQ(raw["A"], "********");
    EXPECT_EQ(raw["B"], "    4.00");
  }
}

// A number marked as too wide (read as 0) is not known: the sum of its
// group is kept marked and said, not written as the sum of the others; the
// other groups are summed.
TEST(FileTotals, AMarkedNumberKeepsItsGroupsTotalMarked) {
  for (const bool centralised : {false, true}) {
    SCOPED_TRACE(centralised ? "centralisation" : "totals");
    TotalsFixture f;
    xb::table::WorkArea& a = f.open("E");
    a.go_to(1);  // an ordinary row of A
    a.put_raw(a.field_index("SJ_03"), "********");
    a.flush();
    std::string shown = totals_messages([&] {
      if (centralised) EXPECT_TRUE(centralise("J_", Value("02")));
      else EXPECT_TRUE(file_totals(Value("01")));
    });
    EXPECT_NE(shown.find("Total prea mare pentru cimp, marcat cu *: J_03"), std::string::npos) << shown;
    xb::table::WorkArea& b = *xb::table::work_areas().find("j_");
    std::map<std::string, std::string> raw;
    for (b.go_top(); !b.eof(); b.skip(1)) {
      if (b.deleted() || (!centralised && xb::trim(b.raw(b.field_index("SJ_"))) != "T")) continue;
      raw[xb::trim(b.raw(b.field_index("SJ_01")))] = b.raw(b.field_index("SJ_03"));
    }
    EXPECT_EQ(raw["A"], "********");
    EXPECT_EQ(raw["B"], "    4.00");
  }
}

// The kinds that keep a common value: a marked number differs from every
// number that fits; marked numbers alone keep the mark.
TEST(FileTotals, AMarkedNumberInACommonValue) {
  struct Case {
    TotalKind kind;
    std::vector<std::pair<double, bool>> values;  // {value, marked}
    bool marked;
    double result;
  };
  const Case cases[] = {
      {TotalKind::Sum, {{1, false}, {0, true}, {2, false}}, true, 0},
      {TotalKind::Sum, {{1, false}, {2, false}}, false, 3},
      {TotalKind::Shared, {{0, true}, {0, true}}, true, 0},
      {TotalKind::Shared, {{0, true}, {5, false}}, false, 0},
      {TotalKind::Shared, {{5, false}, {0, true}}, false, 0},
      {TotalKind::Shared, {{5, false}, {5, false}}, false, 5},
      {TotalKind::SharedNonEmpty, {{0, false}, {0, true}}, true, 0},
      {TotalKind::SharedNonEmpty, {{0, true}, {7, false}}, false, 0},
  };
  for (const Case& c : cases) {
    Accumulator acc;
    acc.kind = c.kind;
    acc.type = 'N';
    for (const auto& [value, marked] : c.values) acc.add(Value(value), marked);
    EXPECT_EQ(acc.result_marked(), c.marked) << static_cast<int>(c.kind) << " " << c.values.size();
    if (!c.marked) {
      EXPECT_EQ(acc.result().num_or(-1), c.result) << static_cast<int>(c.kind);
    }
  }
}

TEST(Centralisation, OneRecordPerKeyWithSumsMemosAndIndexes) {
  for (const char* mode : {"E", "S"}) {
    TotalsFixture f;
    f.open(mode);
    ASSERT_TRUE(centralise("J_", Value("02")));
    xb::table::WorkArea& a = *xb::table::work_areas().find("j_");
    EXPECT_EQ(a.shared(), std::string(mode) == "S") << mode;  // put back as it was
    EXPECT_EQ(a.lastrec(), 2u) << mode;
    const auto rows = f.rows_of(a, "");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows.at("A").sum, 3.5);  // the old total row is not counted
    EXPECT_DOUBLE_EQ(rows.at("B").sum, 4);
    EXPECT_EQ(rows.at("A").memo, "memo A1");
    EXPECT_EQ(rows.at("B").memo, "memo B1");
    ASSERT_EQ(a.order_count(), 2);
    a.set_order(1);
    EXPECT_TRUE(a.seek(Value("B")));
    EXPECT_DOUBLE_EQ(a.get(a.field_index("SJ_03")).num(), 4);
    EXPECT_TRUE(std::filesystem::exists(f.dir.path + "/MEXP_" + xb::trim(services::H_STATID()) + ".DBF"));
  }
}

}  // namespace
}  // namespace engine
