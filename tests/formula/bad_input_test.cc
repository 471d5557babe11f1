// Formulas no editor would let through, as imported packages and other
// tools may still bring them: very long, deeply bracketed, with bytes
// outside the language, tabs and trailing blanks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "formula/calcexpr.h"
#include "formula/values_fixture.h"
#include "statement_tables/layout_cache.h"
#include "statement_tables/tables_fixture.h"
#include "xbase/runtime.h"

namespace formula {
namespace {

using testing::ValuesFixture;

// `first` counts as the first term, so a count of 1000 appends `next` 999 times; a count of 1 or
// less returns `first` alone.
std::string repeated(const std::string& first, const std::string& next, int count) {
  std::string out = first;
  for (int i = 1; i < count; ++i) out += next;
  return out;
}

TEST(BadInput, FormulasOfAThousandTerms) {
  ValuesFixture f;
  f.row("S", "1", {"2", "3"});
  auto accounts = testing::bind_fake_accounts();
  accounts->balances = {{"sid 411", 5}};
  struct Case {
    std::string formula;
    Dialect dialect;
    double first;
    int rows;
  };
  // A bare number takes its meaning from the keyword before it. In "rd 1 + 1" it is row 1 again,
  // so 1000 terms of 2 give 2000; after "col 1" a "2" is column 2, so the sum is 2 + 999 * 3 =
  // 2999. The product 2^1000 still fits a double exactly, so it can be compared with ==.
  const Case cases[] = {
      {repeated("rd 1", " + 1", 1000), Dialect::cell_evaluation, 2000, 1},
      {repeated("nr 1", " + nr 1", 1000), Dialect::cell_evaluation, 1000, 1},
      {repeated("rd 1 col 1", " + 2", 1000), Dialect::cell_evaluation, 2 + 999 * 3, 1},
      {repeated("rd 1", " * rd 1", 1000), Dialect::cell_evaluation, std::pow(2.0, 1000), 1},
      {repeated("sid 411", " + 411", 1000), Dialect::cell_evaluation, 5000, 1},
      {repeated("rd 1", " si 1", 1000), Dialect::correlation_evaluation, 2, 1000},
  };
  for (const Case& c : cases) {
    const FormulaResult r = evaluate_formula(c.formula, c.dialect);
    ASSERT_NE(r.outcome, FormulaResult::Outcome::error) << c.formula.substr(0, 40) << " " << r.error.code;
    EXPECT_EQ(r.number(), c.first) << c.formula.substr(0, 40);
    // The matrix is looked at only for a statement outcome; for other outcomes the case's `rows`
    // goes unchecked.
    if (r.outcome == FormulaResult::Outcome::statement) {
      EXPECT_EQ(r.matrix.rows, c.rows);
    }
  }
  // A dangling operator after a thousand good terms must fail the whole formula with 7, not return
  // the sum so far.
  const FormulaResult broken = evaluate_formula(repeated("rd 1", " + 1", 1000) + " +", Dialect::cell_evaluation);
  EXPECT_EQ(broken.error.code, 7);
}

TEST(BadInput, DeepBracketsAreTextsOrCellErrors) {
  statements::testing::StatementTables t;
  register_formula_functions(*xb::process_registry());
  const std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
  // In the formula language brackets are word characters: one code.
  const FormulaResult row = evaluate_formula("rd " + deep, Dialect::cell_evaluation);
  // Behind "rd" the bracketed text is one row code that no row has, hence 11; with no keyword
  // before it the same text is a syntax error, 7.
  EXPECT_EQ(row.error.code, 11);
  EXPECT_EQ(evaluate_formula(deep, Dialect::cell_evaluation).error.code, 7);
  // As a stored expression it is too deep to compile: the layout keeps it
  // as a cell error.
  t.title_row("S001", "0000");
  // The outer pair makes 151 nested levels around the 1.
  t.data_row("S001", "0010", {"(" + std::string(150, '(') + "1" + std::string(150, ')') + ")"});
  statements::READ_DRDBSTR("S001");
  // `items` counts from 0, so index 1 is the data row that follows the title row.
  const statements::LayoutRow data(statements::layout_rows()->items[1]);
  EXPECT_TRUE(statements::LayoutCell(data.column(1)).failed_expression());
}

TEST(BadInput, BytesOutsideTheLanguageTabsAndBlanks) {
  ValuesFixture f;
  // Column 3 begins with digits but ends in a byte that is no digit: the cases below expect 0 for
  // it, not 12.
  f.row("S", "1", {"7", "\x80\xff", "12\xe9"});
  // The high byte is tried as an operand in one dialect and glued to the front of a keyword in the
  // other; both must end as syntax errors.
  for (int byte = 128; byte <= 255; ++byte) {
    const std::string c(1, static_cast<char>(byte));
    EXPECT_EQ(evaluate_formula("rd 1 + " + c, Dialect::cell_evaluation).error.code, 7) << byte;
    EXPECT_EQ(evaluate_formula(c + "rd 1", Dialect::correlation_evaluation).error.code, 7) << byte;
  }
  struct Case {
    const char* formula;
    double value;
    int error;
  };
  // Blanks around a formula are dropped, but tabs and line ends are not and give error 7. For a
  // failed formula `number()` is expected to be 0.
  const Case cases[] = {
      {"rd 1 col 2 + 1", 7, 0},  // stored bytes that are no number count 0
      {"rd 1 col 3", 0, 0},
      {"   rd 1   ", 7, 0},
      {"rd 1\t", 0, 7},
      {"\trd 1", 0, 7},
      {"rd 1\r\n", 0, 7},
      {"rd \x01", 0, 7},
      {"", 0, 7},
      {"   ", 0, 7},
  };
  for (const Case& c : cases) {
    const FormulaResult r = evaluate_formula(c.formula, Dialect::cell_evaluation);
    EXPECT_EQ(r.number(), c.value) << c.formula;
    EXPECT_EQ(r.outcome == FormulaResult::Outcome::error ? r.error.code : 0, c.error) << c.formula;
  }
  // No row belongs to this statement, so the lookup fails and its error text must carry the two
  // bytes through unchanged.
  xb::rt().vars.assign("XB_SIT", xb::Value("\xff\xfe"));
  EXPECT_EQ(evaluate_formula("rd 1", Dialect::cell_evaluation).error.text, "st \xff\xfe rd 1");
}

}  // namespace
}  // namespace formula
