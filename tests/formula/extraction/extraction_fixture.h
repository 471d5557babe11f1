// Fixtures for the extraction tests: the statement tables of a data
// directory, a group A whose period P1 (March to May 2023) reads an
// accounting database beside it, and statements written row by row.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "formula/accounts/accounts_fixture.h"
#include "formula/extraction/register.h"
#include "formula/syntax_check.h"
#include "statement_tables/encodings.h"
#include "statement_tables/layout_cache.h"
#include "xbase/setting_guard.h"
#include "xbase/table/table_fixtures.h"

namespace formula::extraction::testing {

using accounts::testing::balance;
using accounts::testing::ymd;

// The figures behind the values the tests expect. For 411, "sfd" gives 1000 - 200 + 1500 - 350 =
// 1950, the five monthly debits and credits reaching May, where period P1 ends. The 1234567 of
// 5121 is large enough to overflow a narrow column and, scaled by 0.001, to need rounding.
inline mkdemo::Ledger small_ledger() {
  mkdemo::Ledger l;
  l.accounts = {{"401", "", "Furnizori", 'P', true}, {"411", "", "Clienti", 'A', true},
                {"5121", "", "Banca", 'A', true}};
  l.balances = {balance("401", 0, 300), balance("411", 1000, 200, {100, 200, 300, 400, 500}, {50, 60, 70, 80, 90}),
                balance("5121", 1234567, 0)};
  l.postings = {{"4111", "5121", 4, 3000}};
  return l;
}

// One values record as stored.
struct Values {
  // Keeps the field's padding, so row 035 reads back as "035 ".
  std::string row;
  std::vector<std::string> cells;  // C01..C15
  // tr has one status character per column; the tests read the first column's rounding mark as the
  // first two characters of rot, such as "+1" or " 0".
  std::string tr, rot;
};

struct StatementFixture : accounts::testing::LedgerFixture {
  StatementFixture() {
    static std::once_flag once;
    // The process registry outlives each fixture, so the functions are registered by the first one
    // only.
    std::call_once(once, [] { register_extraction_functions(*xb::process_registry()); });
    database("CONT2023", small_ledger());
    // The path leads to the database created just above, seen from the statement directory beside
    // it.
    period(1, "P1", ymd(2023, 3, 1), ymd(2023, 5, 31), "..\\CONT2023");
  }

  // The factor is stored as text and evaluated by the run, so "1/0.5" is allowed and doubles the
  // numbers. Left empty, it leaves them unscaled.
  void statement(const std::string& code, const std::string& name, const std::string& factor = "") {
    xb::table::WorkArea& a = area("sitb");
    a.append();
    a.put(a.field_index("COD"), xb::Value(code));
    a.put(a.field_index("DENUM"), xb::Value(name));
    a.put(a.field_index("UM_FCT"), xb::Value(factor));
    a.flush();
  }

  // A title row whose column n is columns[n - 1].
  void title(const std::string& statement, const std::string& row, const std::vector<statements::ColumnDefinition>& columns) {
    // Write the title before the statement's data rows: only data() drops the cached layout.
    xb::table::WorkArea& a = row_description(statement, row, statements::kTitleRow);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      a.put(a.field_index(statements::numbered_field("C", static_cast<int>(i + 1))),
            xb::Value(statements::encode_column_definition(columns[i])));
    }
    a.put(a.field_index("PRIM"), xb::Value(statements::title_row_primary_flags()));
    a.flush();
  }

  // A data row with one formula per column; `letters` the result types.
  void data(const std::string& statement, const std::string& row, const std::vector<std::string>& formulas,
            const std::string& letters = "") {
    // Stores the formulas as C01, C02 and so on, and works out for each the PRIM flag that tells
    // cells computed from other cells from primary ones. At most 15 formulas fit, one for each
    // character of PRIM.
    xb::table::WorkArea& a = row_description(statement, row, statements::kDataRow);
    std::string prim(15, '0');
    for (std::size_t i = 0; i < formulas.size(); ++i) {
      a.put(a.field_index(statements::numbered_field("C", static_cast<int>(i + 1))), xb::Value(formulas[i]));
      char derived = '0';
      // A bracketed expression is judged by whether it reads cells; other non-empty formulas leave
      // the flag to VERSYNTSIT. Nothing here stops on bad syntax, so a test can store "sfd 411 +"
      // and watch the run fail on it. An empty formula keeps '0'.
      if (statements::classify_formula_cell(formulas[i]) == statements::FormulaCell::expression) {
        derived = statements::expression_reads_cells(formulas[i]) ? '1' : '0';
      } else if (!formulas[i].empty()) {
        VERSYNTSIT(formulas[i], derived);
      }
      prim[i] = derived;
    }
    a.put(a.field_index("PRIM"), xb::Value(prim));
    // Letters go by position: "M" makes the first column manually modifiable.
    a.put(a.field_index("TR"), xb::Value(letters));
    a.flush();
    // Otherwise a layout cached before this row was written could still be used.
    statements::forget_layout();
  }

  // With the default width 1950 shows as eight blanks and "1950.00". With width 7 it just fits,
  // while 1234567 does not and shows as "****.**".
  static statements::ColumnDefinition number_column(const std::string& heading, int width = 15, int decimals = 2,
                                                    const std::string& period = "P1") {
    statements::ColumnDefinition c;
    c.heading = heading;
    c.type = 'N';
    c.width = width;
    c.decimals = decimals;
    c.period = period;
    return c;
  }

  // The statement's live values records in key order.
  static std::vector<Values> values(const std::string& statement) {
    std::vector<Values> out;
    xb::table::WorkArea& a = area("rndb");
    // Hides deleted records during the scan and restores the setting on return.
    xb::SettingGuard deleted(xb::rt().settings.deleted, true);
    const std::string key = statements::key_part(statement);
    a.set_order(1);
    // Order 1 keeps a statement's records together, so the scan starts at the first one and stops
    // at another statement's code or the end of the table. The key must be in stored form, since
    // it is compared with the raw field. The work area stays on order 1, moved past the statement.
    for (a.seek(xb::Value(key)); !a.eof() && a.raw(a.field_index("CODS")) == key; a.skip(1)) {
      Values v;
      v.row = std::string(a.raw(a.field_index("CODR")));
      for (int c = 1; c <= 15; ++c) v.cells.push_back(std::string(a.raw(a.field_index(statements::numbered_field("C", c)))));
      v.tr = std::string(a.raw(a.field_index("TR")));
      v.rot = std::string(a.raw(a.field_index("ROT")));
      out.push_back(std::move(v));
    }
    return out;
  }
  // A cell's text without its trailing blanks.
  static std::string cell(const std::string& statement, std::size_t row, int column) {
    // The row counts from 0 and the column from 1; at() throws if either is out of range. Leading
    // blanks stay, so tests can check alignment. In an all-blank cell find_last_not_of returns
    // npos, npos + 1 wraps to 0, and the result is empty.
    std::string s = values(statement).at(row).cells.at(static_cast<std::size_t>(column - 1));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }

  // Answers " Da " to the run's question.
  void answer_yes() { console.script().key("Left").key("Enter"); }

  // Read as bytes, so the CR LF line ends that the tests compare are kept. The directory setting
  // has to end in a separator, as the name is simply appended.
  static std::string error_list() { return xb::testing::read_bytes(xb::rt().settings.default_dir + "CORERR.TXT"); }

  // The alias must be open, because the pointer is dereferenced unchecked. A test that expects a
  // closed table has to call find itself.
  static xb::table::WorkArea& area(const char* alias) { return *xb::table::work_areas().find(alias); }

 private:
  // Appends the row and fills its key and type only; title() and data() add the columns and flush.
  static xb::table::WorkArea& row_description(const std::string& statement, const std::string& row, char type) {
    xb::table::WorkArea& a = area("drdb");
    a.append();
    a.put(a.field_index("CODS"), xb::Value(statement));
    a.put(a.field_index("CODR"), xb::Value(row));
    a.put(a.field_index("TIP"), xb::Value(std::string(1, type)));
    return a;
  }
};

}  // namespace formula::extraction::testing
