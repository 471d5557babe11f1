/*
 * Runs formula texts through evaluate_formula in two dialects and checks the value, matrix, term
 * list or error that comes back. The rows come from fixtures that fill the values table, while the
 * current statement and column are read from the runtime variables XB_SIT and XB_COL. A formula
 * can change XB_SIT, so loops whose expected results depend on the statement set it again before
 * each case. Account expressions take their figures from a bound fake instead of the table.
 */
#include "formula/evaluation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/calcexpr.h"
#include "formula/values_fixture.h"
#include "xbase/runtime.h"

namespace formula {
namespace {

using testing::ValuesFixture;
using Rows = std::vector<std::vector<double>>;

// Nested vectors let one comparison cover both the shape and the values of a matrix, with one
// inner vector per matrix row.
Rows rows_of(const Matrix& m) {
  Rows out(static_cast<std::size_t>(m.rows));
  for (int r = 0; r < m.rows; ++r) {
    for (int c = 0; c < m.columns; ++c) out[static_cast<std::size_t>(r)].push_back(m.at(r, c));
  }
  return out;
}

FormulaResult cell(std::string_view text) { return evaluate_formula(text, Dialect::cell_evaluation); }
FormulaResult side(std::string_view text) { return evaluate_formula(text, Dialect::correlation_evaluation); }

// Joins code and text with a blank, so an error without text reads "9 " with the blank at the end.
// Any other outcome gives "no error", which matches none of the expected texts.
std::string error_of(const FormulaResult& r) {
  if (r.outcome != FormulaResult::Outcome::error) return "no error";
  return std::to_string(r.error.code) + " " + r.error.text;
}

// Rows whose codes sort as text: "10" < "100" < "11" < "14" < "15" < "9";
// column 1 holds a distinct power of two per row, so a sum names its rows.
struct TextOrderRows : ValuesFixture {
  TextOrderRows() {
    row("S", "10", {"1"});
    row("S", "100", {"2"});
    row("S", "11", {"4"});
    // If this deleted row were counted, the sum would be off by 1000, far above the 63 that all
    // live rows of S add up to.
    row("S", "12", {"1000"}, /*deleted=*/true);
    row("S", "14", {"8"});
    row("S", "15", {"16"});
    row("S", "9", {"32"});
    row("T", "10", {"64"});
  }
};

TEST(RowRanges, FollowKeyOrderAndSkipDeletedRows) {
  TextOrderRows f;
  struct Case {
    const char* formula;
    double value;
  };
  const Case cases[] = {
      {"rd 10 la 14", 1 + 2 + 4 + 8},  // 100 sorts between 10 and 11; the deleted 12 is not counted
      {"rd 14 la 10", 1 + 2 + 4 + 8},
      {"rd 10 la 10", 1},
      {"rd 9 la 10", 1 + 2 + 4 + 8 + 16 + 32},  // from "10" up to "9": every row of S
      {"rd 10 + 9", 1 + 32},
      {"rd 10 + 100 - 9", 1 + 2 - 32},
      {"st T rd 10 + rd 10", 64 + 64},  // "st" carries over to the next term
  };
  for (const Case& c : cases) {
    // The last case leaves T as the current statement, so every case starts from S again.
    xb::rt().vars.assign("XB_SIT", xb::Value("S"));
    const FormulaResult r = cell(c.formula);
    ASSERT_EQ(r.outcome, FormulaResult::Outcome::statement) << c.formula << ": " << error_of(r);
    EXPECT_EQ(r.number(), c.value) << c.formula;
  }
}

TEST(RowRanges, RepeatedRowsAreMatrixRowsInKeyOrder) {
  TextOrderRows f;
  EXPECT_EQ(rows_of(side("rd 14 rep 10").matrix), (Rows{{1}, {2}, {4}, {8}}));
  // Rows listed with "si" and commas keep the order written, here 9, 100, 15, whereas "rep"
  // follows the key order.
  EXPECT_EQ(rows_of(side("rd 9 si 100 , 15").matrix), (Rows{{32}, {2}, {16}}));
  // A single row against repeated ones fills every matrix row.
  EXPECT_EQ(rows_of(side("rd 10 rep 11 - rd 15").matrix), (Rows{{1 - 16}, {2 - 16}, {4 - 16}}));
}

// Row 1 holds powers of two by column, row 5 ten times and row 10 a hundred times those values, so
// a result tells which cells went into it. Row 11 supplies zeros and empty cells. As text the
// codes sort 1, 10, 11, 5.
struct ColumnRows : ValuesFixture {
  ColumnRows() {
    row("S", "1", {"1", "2", "4", "8", "16"});
    row("S", "5", {"10", "20", "40", "80", "160"});
    row("S", "10", {"100", "200", "400", "800", "1600"});
    row("S", "11", {"0", "0", "", "", ""});
  }
};

TEST(Columns, RangesListsAndSums) {
  ColumnRows f;
  struct Case {
    const char* formula;
    Dialect dialect;
    Rows value;
  };
  const Dialect c = Dialect::cell_evaluation;
  const Dialect k = Dialect::correlation_evaluation;
  // Rows joined by signs are combined separately for each repeated column: "rd 1 + 5 col 2 rep 3"
  // gives 2 + 20 = 22 and 4 + 40 = 44. Signs between columns apply inside each row first, so the
  // last case is (100 - 200) - (10 - 20) = -90.
  const Case cases[] = {
      {"rd 5 col 3 la 1", c, {{40 + 20 + 10}}},
      {"rd 5 col 1 la 3", c, {{10 + 20 + 40}}},
      {"rd 10 col 3 + 4", c, {{400 + 800}}},
      {"rd 10 col 3 - 4 + 5", c, {{400 - 800 + 1600}}},
      {"rd 1 col 3 rep 1", k, {{4, 2, 1}}},
      {"rd 1 col 2 si 5 , 1", k, {{2, 16, 1}}},
      {"rd 1 + 5 col 2 rep 3", k, {{22, 44}}},
      {"rd 1 rep 5 col 2 rep 3", k, {{2, 4}, {200, 400}, {0, 0}, {20, 40}}},  // rows 1, 10, 11, 5
      {"rd 1 col 2 rep 3 * nr 2", k, {{4, 8}}},
      {"rd 10 - 5 col 1 - 2", c, {{(100 - 200) - (10 - 20)}}},
  };
  for (const Case& t : cases) {
    const FormulaResult r = evaluate_formula(t.formula, t.dialect);
    ASSERT_EQ(r.outcome, FormulaResult::Outcome::statement) << t.formula << ": " << error_of(r);
    EXPECT_EQ(rows_of(r.matrix), t.value) << t.formula;
  }
}

TEST(Columns, ReferenceWithoutColumnTakesTheCurrentOne) {
  ColumnRows f;
  // Column 4 of row 5 holds 80. With column 2 below, rows 5 and 10 give 20 + 200 = 220.
  xb::rt().vars.assign("XB_COL", xb::Value("4"));
  EXPECT_EQ(cell("rd 5").number(), 80);
  xb::rt().vars.assign("XB_COL", xb::Value(2));  // a number as the column works as its text
  EXPECT_EQ(cell("rd 5 + 10").number(), 220);
}

TEST(Operators, ProductsFirstAndDivisionByZeroGivesZero) {
  ColumnRows f;
  struct Case {
    const char* formula;
    double value;
  };
  // Equal operators work from left to right: 7 / 2 / 2 is 3.5 / 2 = 1.75, while grouping from the
  // right would give 7. A division by zero counts 0 and the rest of the formula still runs, so 1 /
  // 0 + 7 is 7.
  const Case cases[] = {
      {"nr 2 + rd 1 * nr 3", 2 + 1 * 3},
      {"rd 5 - rd 1 * nr 2 + nr 1", 10 - 2 + 1},
      {"rd 10 / rd 5", 10},
      {"rd 10 / rd 11", 0},  // row 11 holds 0
      {"nr 1 / nr 0 + nr 7", 7},
      {"nr 7 / nr 2 / nr 2", 1.75},
      {"nr 1.5 * nr 4", 6},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(cell(c.formula).number(), c.value) << c.formula;
}

TEST(Errors, RaisedWithTheirTextAndTheValuesTableStaysWhereItWas) {
  ColumnRows f;
  // These rows make "rd 20 rep 22" three matrix rows against the two of "rd 1 si 5", a mismatch
  // that raises error 9. Error 10 is the same mismatch between columns, three against two.
  f.row("S", "20", {"1"});
  f.row("S", "21", {"1"});
  f.row("S", "22", {"1"});
  struct Case {
    const char* formula;
    Dialect dialect;
    const char* error;
  };
  const Dialect c = Dialect::cell_evaluation;
  const Dialect k = Dialect::correlation_evaluation;
  // Column 15 is the last one accepted. A repeated range that runs past it reports column 16, the
  // first one outside, even when its end has too many digits for an integer.
  const Case cases[] = {
      {"rd 10 col 16", c, "12 st S rd 10 col 16"},
      {"rd 10 col 123", c, "12 st S rd 10 col 123"},
      {"rd 99", c, "11 st S rd 99"},
      {"rd 10 la 99", c, "11 st S rd 99"},
      {"rd 1 la 0", c, "11 st S rd 0"},
      {"rd 98 la 99", c, "11 st S rd 99"},  // the higher code is looked for first
      {"st A002 rd 1", c, "11 st A002 rd 1"},
      {"rd 20 rep 22 + rd 1 si 5", k, "9 "},
      {"rd 1 col 1 rep 3 + rd 5 col 1 si 2", k, "10 "},
      {"rd 1 col 14 rep 17", k, "12 st S rd 1 col 16"},
      {"rd 1 col 1 rep 1000000000", k, "12 st S rd 1 col 16"},
      {"nr 1 + rd 5 col 1 rep 99999999999999999999", k, "12 st S rd 5 col 16"},
  };
  xb::table::WorkArea& a = ValuesFixture::area();
  // Record 2 is a known position to compare with, since every failing formula has to put the table
  // back there.
  a.go_to(2);
  for (const Case& t : cases) {
    xb::rt().vars.assign("XB_SIT", xb::Value("S"));
    const FormulaResult r = evaluate_formula(t.formula, t.dialect);
    EXPECT_EQ(error_of(r), t.error) << t.formula;
    EXPECT_EQ(a.recno(), 2u) << t.formula;
    EXPECT_EQ(a.order(), 1) << t.formula;
  }
}

TEST(Errors, TheValuesTableKeepsItsOrderRecordAndDeletedSetting) {
  ColumnRows f;
  xb::table::WorkArea& a = ValuesFixture::area();
  // Order 0, record 3 and deleted rows visible differ from the state the other tests evaluate in.
  // They must survive both a formula that succeeds (10 + 1 = 11) and one that stops with an error.
  a.set_order(0);
  a.go_to(3);
  xb::rt().settings.deleted = false;
  EXPECT_EQ(cell("rd 5 + 1").number(), 11);
  EXPECT_EQ(error_of(cell("rd 5 + 99")), "11 st S rd 99");
  EXPECT_EQ(a.order(), 0);
  EXPECT_EQ(a.recno(), 3u);
  EXPECT_FALSE(xb::rt().settings.deleted);
}

TEST(CellReading, EmptyCellsMarkTheResultAndTextCountsZero) {
  ValuesFixture f;
  f.row("S", "1", {"5", "", "abc", "  -2.50 ", "1+1", "****"});
  struct Case {
    const char* formula;
    double value;
    int xb_error;
  };
  const Case cases[] = {
      {"rd 1", 5, 0},
      {"rd 1 col 2", 0, 1},         // empty: 0 and the cell is uncertain
      {"rd 1 col 3 + 1", 5, 0},     // a text counts 0 silently
      {"rd 1 col 4", -2.5, 0},      // blanks around a signed number
      {"rd 1 col 5", 0, 0},         // never evaluated
      {"rd 1 col 6", 0, 0},         // an overflowed picture
      {"rd 1 col 1 la 2", 5, 1},
  };
  for (const Case& c : cases) {
    // Clearing the mark first means that a 1 found afterwards was set by this formula and not by
    // an earlier one.
    xb::rt().vars.assign("XB_ERROR", xb::Value(0));
    EXPECT_EQ(cell(c.formula).number(), c.value) << c.formula;
    EXPECT_EQ(xb::rt().vars.get("XB_ERROR").num_or(-1), c.xb_error) << c.formula;
  }
}

TEST(CarryOver, StatementStaysCurrentAfterTheFormula) {
  ValuesFixture f;
  f.row("S", "1", {"1"});
  f.row("S", "2", {"2"});
  f.row("A002", "1", {"10"});
  f.row("A002", "2", {"20"});
  // The second term names no statement and still reads A002, giving 10 + 20 = 30. With S it would
  // have been 10 + 2 = 12.
  EXPECT_EQ(cell("st A002 rd 1 + rd 2").number(), 30);
  EXPECT_EQ(xb::rt().vars.get("XB_SIT").str_or(), "A002");
  EXPECT_EQ(cell("rd 1").number(), 10);
}

TEST(Conditions, ZeroOnlyTheFirstElementWhenTheyFail) {
  ValuesFixture f;
  f.row("S", "10", {"-5"});
  f.row("S", "11", {"3"});
  f.row("S", "12", {"4"});
  f.row("S", "13", {"0"});
  // The first element, -5, fails the condition and becomes 0, while 3 and 4 stay. The next line
  // starts at 3, which passes, so nothing changes.
  EXPECT_EQ(rows_of(cell("rd 10 rep 12 daca > 0").matrix), (Rows{{0}, {3}, {4}}));
  EXPECT_EQ(rows_of(cell("rd 11 rep 12 daca > 0").matrix), (Rows{{3}, {4}}));
  EXPECT_EQ(cell("rd 10 daca < 0").number(), -5);
  EXPECT_EQ(cell("rd 13 daca # 0").number(), 0);
  // The condition is applied to the finished sum, 3 + 4 = 7, which is not above 7 but is above
  // 6.5.
  EXPECT_EQ(cell("rd 11 + 12 daca > 7").number(), 0);
  EXPECT_EQ(cell("rd 11 + 12 daca > 6.5").number(), 7);
}

TEST(TermList, BuiltAsTheFormulaIsRead) {
  ValuesFixture f;
  f.row("S", "10", {"1", "2", "3", "4", "5"});
  f.row("S", "20", {"10", "20", "30", "40", "50"});
  f.row("A002", "7", {"1000"});
  // The second reference names no column, so this value must turn up as its column in the term
  // list.
  xb::rt().vars.assign("XB_COL", xb::Value("1"));
  const FormulaResult r = cell("rd 10 + 20 col 3 la 5 - st A002 rd 7 * nr 2");
  ASSERT_EQ(r.outcome, FormulaResult::Outcome::statement) << error_of(r);
  auto single = [](std::string code) { return ListItem{0, Spec{Spec::Form::single, {std::move(code)}}}; };
  auto plus = ListItem{'+', {}};
  // Operands and operators alternate in the list, and an operand carries 0 in place of an operator
  // sign. The constant is a term marked true that keeps its text "2" and has no rows or columns.
  TermList expected;
  expected.push_back({0, Term{false, "S", {{single("10"), plus, single("20")}, {{0, {Spec::Form::la, {"3", "5"}}}}}}});
  expected.push_back({'-', {}});
  expected.push_back({0, Term{false, "A002", {{single("7")}, {single("1")}}}});
  expected.push_back({'*', {}});
  expected.push_back({0, Term{true, "2", {}}});
  EXPECT_EQ(r.terms, expected);
  EXPECT_EQ(r.number(), (3 + 4 + 5) + (30 + 40 + 50) - 1000 * 2);
}

TEST(AccountExpressions, SumTermByTermThroughTheBinding) {
  ValuesFixture f;
  auto accounts = testing::bind_fake_accounts();
  // Balances are looked up by function and account, postings by the pair around the equals sign.
  // "sid 411 + 412" therefore needs an entry for "sid 412", because the function carries over to
  // the next account.
  accounts->balances = {{"sid 411", 100}, {"sid 412", 20}, {"sic 401", 7}, {"sfd 5121", 1000}};
  accounts->postings_of = {{"411=401", 500}, {"4111=5121", 30}};
  struct Case {
    const char* formula;
    double value;
  };
  // A leading minus belongs to the first term only: -500 + 30 = -470. A condition applies to the
  // total, so 500 - 30 = 470 fails "> 1000000" and the result is 0.
  const Case cases[] = {
      {"sid 411 + 412 - sic 401", 100 + 20 - 7},
      {"sid 411 - 412 + sfd 5121", 100 - 20 + 1000},
      {"rul 411 = 401 + 4111 = 5121", 530},
      {"- rul 411 = 401 + 4111 = 5121", -470},
      {"rul 411 = 401 - 4111 = 5121 daca > 1000000", 0},
      {"rul 411 = 401 daca > 499.5", 500},
      {"rul 411 = 401 daca < 0", 0},
      {"sid 999", 0},
  };
  for (const Case& c : cases) {
    const FormulaResult r = cell(c.formula);
    EXPECT_EQ(r.outcome, FormulaResult::Outcome::account) << c.formula;
    EXPECT_EQ(r.number(), c.value) << c.formula;
  }
  // The calls recorded by the cases above are dropped, so the list below holds just the one made
  // by the next formula.
  accounts->calls.clear();
  cell("rul 411 = 401");
  EXPECT_EQ(accounts->calls, std::vector<std::string>{"rul 411=401"});  // exact comparison off for RUL
  EXPECT_TRUE(xb::rt().settings.exact == false);
  // Once the binding is gone, the 100 held for "sid 411" is out of reach and the term counts 0.
  bind_account_functions(nullptr);
  EXPECT_EQ(cell("sid 411").number(), 0);
}

}  // namespace
}  // namespace formula
