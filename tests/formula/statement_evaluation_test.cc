// A whole statement computed from its layout: derived cells that read other
// rows, ranges, another statement and stored expressions, evaluated column
// by column in layout order as a recalculation pass does, each result
// written back before the next cell reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/calcexpr.h"
#include "formula/values_fixture.h"
#include "statement_tables/layout_cache.h"
#include "statement_tables/tables_fixture.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"

namespace formula {
namespace {

using statements::LayoutCell;
using statements::LayoutRow;
using statements::testing::StatementTables;

// Builds statement A001 with three input rows and eight derived ones, plus one row of A002 for the
// references across statements. The layout goes into one table and the cell values into rndb, and
// recalculate() joins the two by statement and row code.
struct Statement : StatementTables {
  Statement() {
    testing::register_formula_once();
    title_row("A001", "0000");
    const std::vector<std::pair<std::string, std::string>> derived = {
        {"0040", "rd 0010 + 0020"},
        {"0050", "rd 0010 la 0030"},
        {"0060", "rd 0050 - st A002 rd 0010"},
        {"0070", "rd 0010 la 0030 col 1 la 2 / nr 3"},
        {"0080", "(CIT('A002', '0010') * 10)"},
        {"0090", "rd 0040 + 0080 daca > 1000"},
        {"0100", "rd 0090 - 0040"},
        {"0110", "(SID('411') - CIT('A002', '0010', '1'))"},
    };
    // The flags "00" mark both columns as not derived, so the pass skips these account formulas
    // and the values stored below stay as inputs.
    for (const char* row : {"0010", "0020", "0030"}) data_row("A001", row, {"sfd 411", "sfc 401"}, "", "00");
    for (const auto& [row, formula] : derived) data_row("A001", row, {formula, formula}, "", "11");
    value_row("A001", "0010", {"100.00", "10.00"});
    value_row("A001", "0020", {"200.00", "20.00"});
    value_row("A001", "0030", {"300.00", "30.00"});
    // The derived rows need their records beforehand, because the pass seeks each one and
    // overwrites its cell; it appends nothing.
    for (const auto& [row, formula] : derived) value_row("A001", row, {"", ""});
    value_row("A002", "0010", {"50.00", "5.00"});
  }

  static void value_row(const std::string& statement, const std::string& row, const std::vector<std::string>& cells) {
    add("rndb", {{"CODS", xb::Value(statement)}, {"CODR", xb::Value(row)}, {"C01", xb::Value(cells[0])},
                 {"C02", xb::Value(cells[1])}});
  }

  // One pass over the derived cells of the layout.
  static void recalculate(const std::string& statement) {
    const xb::ArrayPtr rows = statements::ensure_layout(statement);
    xb::table::WorkArea& values = area("rndb");
    xb::VariableStore& v = xb::rt().vars;
    // Column 1 is finished for all rows before column 2 starts. Within a column a row may only use
    // derived rows above it: 0090 needs 0040 and 0080 already computed.
    for (int column = 1; column <= 2; ++column) {
      for (const xb::Value& item : rows->items) {
        const LayoutRow row(item);
        if (row.is_title()) continue;
        const LayoutCell cell(row.column(column));
        if (cell.derived_flag() != '1') continue;
        // The context for the cell about to be evaluated. CIT('A002', '0010') in row 0080 names no
        // column and takes it from XB_COL, giving 50 x 10 in column 1 and 5 x 10 in column 2.
        v.assign("XB_SIT", xb::Value(statement));
        v.assign("XB_RIND", xb::Value(row.code()));
        v.assign("XB_COL", xb::Value(std::to_string(column)));
        v.assign("ICOL", xb::Value(std::to_string(column)));
        v.assign("XB_ERROR", xb::Value(0));
        // A layout cell holds either a code block, which is evaluated directly, or formula text,
        // which CALCEXPR works out as a number.
        const double result = cell.value().is_block() ? xb::eval(cell.value()).num()
                                                      : CALCEXPR(cell.value().str(), ResultMode::number).num();
        // The key is the statement code followed directly by the row code, as in "A0010040".
        ASSERT_TRUE(values.seek(xb::Value(statement + row.code())));
        values.put(values.field_index(statements::numbered_field("C", column)),
                   xb::Value(xb::str_number(xb::Number{result, 0, 2}, 15, 2)));
        // Written out before the next cell is evaluated, since later formulas read this result
        // from the table: 0060 takes the 600 just stored in 0050.
        values.flush();
      }
    }
  }

  // Gives a cell of A001 without its padding, so that it compares with plain text such as
  // "300.00". The cell must not be blank, as substr() needs a first character to start from.
  static std::string value(const std::string& row, int column) {
    xb::table::WorkArea& values = area("rndb");
    EXPECT_TRUE(values.seek(xb::Value("A001" + row)));
    std::string text(values.raw(values.field_index(statements::numbered_field("C", column))));
    text.erase(text.find_last_not_of(' ') + 1);
    return text.substr(text.find_first_not_of(' '));
  }
};

TEST(StatementEvaluation, DerivedCellsGiveTheHandComputedValues) {
  Statement s;
  auto accounts = testing::bind_fake_accounts();
  // Used by row 0110 alone: 1000 - 50 = 950. Its CIT names column '1' outright, so both columns
  // give the same result.
  accounts->balances = {{"sid 411", 1000}};
  xb::VariableStore& v = xb::rt().vars;
  v.assign("FSTR", xb::Value(""));
  v.assign("I_ERR", xb::Value(0));
  v.assign("ERR", xb::Value(xb::make_array()));
  Statement::recalculate("A001");
  struct Case {
    const char* row;
    const char* column1;
    const char* column2;
  };
  // Row 0100 depends on the condition in 0090: 800 is not above 1000, so 0090 stores 0 and 0100
  // becomes 0 - 300 = -300.
  const Case expected[] = {
      {"0040", "300.00", "30.00"},  // 100 + 200, 10 + 20
      {"0050", "600.00", "60.00"},  // rows 0010 to 0030
      {"0060", "550.00", "55.00"},  // 600 - 50 of A002, 60 - 5
      {"0070", "220.00", "220.00"},  // (100 + 10 + 200 + 20 + 300 + 30) / 3 in both columns
      {"0080", "500.00", "50.00"},  // A002's 50 x 10, 5 x 10 (the column from XB_COL)
      {"0090", "0.00", "0.00"},     // 300 + 500 and 30 + 50 are not above 1000
      {"0100", "-300.00", "-30.00"},
      {"0110", "950.00", "950.00"},  // a stored expression calling an account function and CIT
  };
  for (const Case& c : expected) {
    EXPECT_EQ(Statement::value(c.row, 1), c.column1) << c.row;
    EXPECT_EQ(Statement::value(c.row, 2), c.column2) << c.row;
  }
  // Both variables must still hold what was assigned before the pass, so correct figures alone do
  // not satisfy the test.
  EXPECT_EQ(v.get("I_ERR").num(), 0);
  EXPECT_EQ(v.get("FSTR").str(), "");
}

}  // namespace
}  // namespace formula
