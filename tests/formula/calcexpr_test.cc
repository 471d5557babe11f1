/*
 * Runs formulas through the editor's syntax check and through evaluation, and compares the value,
 * the error list and the returned arrays with what is expected. Input and output pass largely
 * through run variables: the fixture sets the current statement, row and column, evaluation adds
 * to the error text and count, and the tests read these back. Those variables accumulate, so a
 * test that expects a clean list needs a fresh fixture. The correlation entry point is different:
 * it hands its errors back to the caller and leaves the list alone.
 */
#include "formula/calcexpr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/error_list.h"
#include "formula/syntax_check.h"
#include "formula/values_fixture.h"
#include "xbase/runtime.h"

namespace formula {
namespace {

using testing::ValuesFixture;

// The run variables extraction declares around each cell.
struct Cell : ValuesFixture {
  // Row 10 has three values, row 11 one, and row 12 an empty first cell, so that missing and empty
  // cells can be told apart from stored numbers. The account functions are bound before `start`
  // sets the place of the cell being computed, S row 40 column 1.
  Cell() {
    row("S", "10", {"7", "1", "2"});
    row("S", "11", {"3"});
    row("S", "12", {""});
    accounts = testing::bind_fake_accounts();
    accounts->balances = {{"sid 411", 100}};
    accounts->postings_of = {{"411=401", 50}};
    start("S", "40", "1");
  }
  // Resets the error text, the count, the ERR array and XB_ERROR, then names the current cell. The
  // column goes into both ICOL and XB_COL. ERR must be an array, because account functions append
  // to it.
  void start(const char* statement, const char* row, const char* column) {
    xb::VariableStore& v = xb::rt().vars;
    v.assign("FSTR", xb::Value(""));
    v.assign("I_ERR", xb::Value(0));
    v.assign("ERR", xb::Value(xb::make_array()));
    v.assign("ICOL", xb::Value(column));
    v.assign("XB_SIT", xb::Value(statement));
    v.assign("XB_RIND", xb::Value(row));
    v.assign("XB_COL", xb::Value(column));
    v.assign("XB_ERROR", xb::Value(0));
  }
  static std::string list() { return xb::rt().vars.get("FSTR").str_or(); }
  // The fallback -1 matches no count or flag expected here, so a variable that is missing or not
  // numeric fails the test instead of passing as 0.
  static int count() { return static_cast<int>(xb::rt().vars.get("I_ERR").num_or(-1)); }
  static int xb_error() { return static_cast<int>(xb::rt().vars.get("XB_ERROR").num_or(-1)); }
  std::shared_ptr<testing::FakeAccounts> accounts;
};

// Gives "ok", "lexical", or the 1-based position of the first word that does not fit. For "rd 10
// rep 11" two words match, so the result is "word 3".
std::string check(std::string_view text, char& derived) {
  const ll1::CompileResult r = VERSYNTSIT(text, derived);
  if (r.accepted()) return "ok";
  if (r.lexical_error()) return "lexical";
  return "word " + std::to_string(r.matched_tokens + 1);
}

// Cell formulas: what the row editor's check says, and what extraction
// computes and lists for them.
TEST(CellFormulas, CheckValueAndErrorLine) {
  struct Case {
    const char* text;
    const char* check;
    // '1' where the formula reads rows through "rd", '0' for formulas on accounts alone; it is
    // compared for rejected formulas too.
    char derived;
    double value;
    const char* listed;  // the error text of the cell's line, "" for none
  };
  // Some results traced: "rd 10 col 2 la 3 / rd 11" is (1 + 2) / 3 = 1; "rul 411 = 401 daca > 50"
  // is 0 because 50 is not above 50; "rd 10 + 11 daca > 9" keeps 7 + 3 = 10. The check and the
  // evaluation can disagree, which is why both are stated for the same text.
  const Case cases[] = {
      {"rd 10", "ok", '1', 7, ""},
      {"RD 10", "word 1", '0', 0, "EROARE DE SINTAXA !"},
      {"rd 10 rep 11", "word 3", '1', 7, ""},  // repetitions pass evaluation, not the editor
      {"sid 411 daca > 0", "word 3", '0', 0, "EROARE DE SINTAXA !"},
      {"sid 411 + 999", "ok", '0', 100, ""},
      {"rul 411 = 401 daca # 0", "ok", '0', 50, ""},
      {"rul 411 = 401 daca > 50", "ok", '0', 0, ""},
      {"- rul 411 = 401", "ok", '0', -50, ""},
      {"nr 5 + rd 10", "ok", '1', 12, ""},
      {"rd 10 * nr 100", "ok", '1', 700, ""},
      {"rd 10 * 100", "word 4", '1', 0, "EROARE DE SINTAXA !"},
      {"rd 10 daca = 0", "word 4", '1', 0, "EROARE DE SINTAXA !"},
      {"rd 10 daca > -1", "word 5", '1', 0, "EROARE DE SINTAXA !"},
      {"rd 10 + 11 daca > 9", "ok", '1', 10, ""},
      {"rd 10 col 2 la 3 / rd 11", "ok", '1', 1, ""},
      {"rd 10 / rd 12", "ok", '1', 0, ""},  // an empty divisor: 0, and the cell is uncertain
      {"st A001 rd 5", "ok", '1', 0, "INEXISTENT: st A001 rd 5"},
      {"rd 99", "ok", '1', 0, "INEXISTENT: st S rd 99"},
      {"rd 10 col 16", "ok", '1', 0, "INEXISTENT: st S rd 10 col 16"},
      {"rd 10 ", "lexical", '1', 7, ""},  // the evaluator trims, the editor does too
      {"rd\t10", "lexical", '1', 0, "EROARE DE SINTAXA !"},
      {"rd 10 \xe9", "lexical", '1', 0, "EROARE DE SINTAXA !"},
      {"sid 411;", "ok", '0', 0, ""},  // ";" is a word character: account "411;"
  };
  for (const Case& c : cases) {
    // A new fixture for each formula, because the list and count would otherwise carry over, and a
    // formula may change XB_SIT.
    Cell cell;
    // Starts as a value no case expects, so a check that leaves it unset is noticed.
    char derived = '?';
    EXPECT_EQ(check(c.text, derived), c.check) << c.text;
    EXPECT_EQ(derived, c.derived) << c.text;
    xb::Value flag(0);
    const xb::Value value = CALCEXPR(c.text, ResultMode::number, &flag);
    EXPECT_EQ(value.num_or(-1), c.value) << c.text;
    if (*c.listed) {
      EXPECT_EQ(Cell::count(), 1) << c.text;
      EXPECT_EQ(Cell::xb_error(), 1) << c.text;
      // The statement is XB_SIT as the formula left it.
      const std::string statement = xb::rt().vars.get("XB_SIT").str();
      // The first 15 characters of an error line hold statement, row and column; with the line
      // break they make a prefix of 17. The error text must begin right after it, within its 45
      // places.
      const std::string line = "\r\n" + cell_error_line({statement, "40", "1"}, {0, ""}, "").substr(0, 15);
      EXPECT_EQ(Cell::list().substr(0, line.size()), line) << c.text;
      EXPECT_EQ(Cell::list().substr(line.size(), 45).find(c.listed), 0u) << c.text << ": " << Cell::list();
    } else {
      EXPECT_EQ(Cell::list(), "") << c.text;
      EXPECT_EQ(Cell::count(), 0) << c.text;
    }
  }
}

TEST(CellFormulas, StatementFlagAndMatrixMode) {
  Cell cell;
  xb::Value flag(0);
  EXPECT_EQ(CALCEXPR("sid 411", ResultMode::number, &flag).num(), 100);
  EXPECT_EQ(flag.num(), 0);
  // The repetition gives two rows, 7 and 3; number mode returns the first element, matrix mode
  // below returns both rows.
  EXPECT_EQ(CALCEXPR("rd 10 rep 11", ResultMode::number, &flag).num(), 7);
  EXPECT_EQ(flag.num(), 1);
  const xb::Value m = CALCEXPR("rd 10 rep 11", ResultMode::matrix, &flag);
  ASSERT_TRUE(m.is_array());
  ASSERT_EQ(m.arr().size(), 2u);
  EXPECT_EQ(m.arr().at1(2).arr().at1(1).num(), 3);
}

TEST(CellFormulas, AnEmptyReferencedCellMarksTheCellWithoutALine) {
  Cell cell;
  // The empty cell counts as 0, so the sum is 0 + 3. XB_ERROR alone tells the caller that the
  // value is uncertain.
  EXPECT_EQ(CALCEXPR("rd 12 + 11", ResultMode::number).num(), 3);
  EXPECT_EQ(Cell::xb_error(), 1);
  EXPECT_EQ(Cell::list(), "");
  EXPECT_EQ(Cell::count(), 0);
}

// Account functions report their errors in the caller's ERR and XB_ERROR.
class ReportingAccounts : public AccountFunctions {
 public:
  double account(std::string_view, const xb::Value& code, const xb::Value&) override {
    xb::Value err = xb::rt().vars.get("ERR");
    // `err` is a copy of the variable's value but shares its array, so the entry reaches ERR
    // without assigning it back. An entry is a pair of code and text.
    err.arr().items.push_back(xb::Value(xb::make_array({xb::Value(3), xb::Value(code.str())})));
    xb::rt().vars.assign("XB_ERROR", xb::Value(3));
    return 0;
  }
  double postings(const xb::Value&, const xb::Value&) override { return 0; }
};

TEST(CellFormulas, ErrorsOfTheAccountFunctionsAreListedWithTheFormula) {
  Cell cell;
  bind_account_functions(std::make_shared<ReportingAccounts>());
  // The bare 998 is read with "sfd" as well, so the function is called twice and two errors are
  // listed, in the order of the terms. The formula is shown without its outer blanks.
  EXPECT_EQ(CALCEXPR("  sfd 999 + 998  ", ResultMode::number).num(), 0);
  EXPECT_EQ(Cell::count(), 2);
  EXPECT_EQ(Cell::list(), "\r\n" + cell_error_line({"S", "40", "1"}, {3, "999"}, "sfd 999 + 998") + "\r\n" +
                              cell_error_line({"S", "40", "1"}, {3, "998"}, "sfd 999 + 998"));
  EXPECT_EQ(cell_error_line({"S", "40", "1"}, {3, "999"}, "sfd 999 + 998"),
            " S    40   1   CONT INEXISTENT: 999                         sfd 999 + 998");
}

TEST(CellFormulas, ARaisedErrorIsTheOnlyOneListed) {
  Cell cell;
  bind_account_functions(std::make_shared<ReportingAccounts>());
  // The missing row ends the evaluation with an error of its own, which adds exactly one to the
  // count.
  EXPECT_EQ(CALCEXPR("rd 99", ResultMode::number).num(), 0);
  EXPECT_EQ(Cell::count(), 1);
  EXPECT_NE(Cell::list().find("INEXISTENT: st S rd 99"), std::string::npos);
  EXPECT_FALSE(xb::rt().settings.exact);
}

TEST(CorrelationSides, ResultsAndErrorsAreReturned) {
  Cell cell;
  // Puts the table on a known record, so that the check after the failing calls shows they did not
  // leave it elsewhere.
  ValuesFixture::area().go_to(1);
  // Flattens an error result {logical, code, text} into one string, such as ".F. 11 st S rd 99"; a
  // matrix result comes out as "not a triple".
  auto triple = [](const xb::Value& v) {
    if (!v.is_array() || v.arr().size() != 3 || !v.arr().at1(1).is_logical()) return std::string("not a triple");
    return std::string(v.arr().at1(1).logical() ? ".T. " : ".F. ") + std::to_string(v.arr().at1(2).int_or(-1)) +
           " " + v.arr().at1(3).str_or();
  };
  xb::Value flag, terms;
  EXPECT_EQ(triple(VCOR_CALCEXPR("rd 10 +", ResultMode::matrix, &flag, &terms)), ".F. 7 ");
  EXPECT_EQ(triple(VCOR_CALCEXPR("rd 99", ResultMode::matrix, &flag, &terms)), ".F. 11 st S rd 99");
  EXPECT_EQ(triple(VCOR_CALCEXPR("rd\t10", ResultMode::matrix, &flag, &terms)), ".F. 7 ");
  EXPECT_EQ(triple(VCOR_CALCEXPR("rd 10 daca > 0", ResultMode::matrix, &flag, &terms)), ".F. 7 ");
  EXPECT_EQ(ValuesFixture::area().recno(), 1u);
  EXPECT_EQ(Cell::list(), "");  // nothing is listed

  // An account formula comes back as a 1 by 1 matrix with the statement flag at 0, and its terms
  // are the trimmed text rather than an array.
  const xb::Value account = VCOR_CALCEXPR(" sid 411 ", ResultMode::matrix, &flag, &terms);
  ASSERT_TRUE(account.is_array());
  EXPECT_EQ(account.arr().size(), 1u);
  EXPECT_EQ(account.arr().at1(1).arr().size(), 1u);
  EXPECT_EQ(account.arr().at1(1).arr().at1(1).num(), 100);
  EXPECT_EQ(flag.num(), 0);
  EXPECT_EQ(terms.str_or(), "sid 411");

  // Column 1 gives 7 + 3 = 10. For column 2 row 10 has 1 and row 11 has no value, which counts as
  // 0, so the sum is 1.
  const xb::Value m = VCOR_CALCEXPR("rd 10 + 11 col 1 rep 2", ResultMode::matrix, &flag, &terms);
  ASSERT_TRUE(m.is_array());
  EXPECT_EQ(m.arr().at1(1).arr().at1(1).num(), 10);
  EXPECT_EQ(m.arr().at1(1).arr().at1(2).num(), 1);
  EXPECT_EQ(flag.num(), 1);
  ASSERT_TRUE(terms.is_array());
  // {S, {{10}, "+", {11}}, {{"rep", "1", "2"}}}
  const xb::Value& term = terms.arr().at1(1);
  EXPECT_EQ(term.arr().at1(1).str(), "S");
  EXPECT_EQ(term.arr().at1(2).arr().at1(2).str(), "+");
  EXPECT_EQ(term.arr().at1(2).arr().at1(3).arr().at1(1).str(), "11");
  EXPECT_EQ(term.arr().at1(3).arr().at1(1).arr().at1(1).str(), "rep");
}

}  // namespace
}  // namespace formula
