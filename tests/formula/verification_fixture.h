// Fixtures for the correlation check: the statement tables of a data
// directory with values and correlations written record by record, the
// check's routines and the text viewer registered, and the error list file
// of a workstation without an id.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "formula/accounts/accounts_fixture.h"
#include "formula/extraction/runs.h"
#include "formula/list_lines.h"
#include "formula/verification_register.h"
#include "print/viewer/text_window.h"
#include "statement_tables/encodings.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/headless_terminal.h"

namespace formula::testing {

// The screen when `body` waited for a key with none left; "" when it ran
// to its end.
template <class Body>
std::string screen_when_waiting(Body body) {
  try {
    body();
  } catch (const xb::ScriptExhausted& e) {
    return e.dump;
  }
  return {};
}

struct CheckFixture : accounts::testing::LedgerFixture {
  CheckFixture() {
    // The check's routines and the viewer in this runtime's own registry:
    // other tests of the program run without them.
    auto own = std::make_shared<xb::Registry>();
    for (const xb::Function* fn : xb::rt().registry->all()) {
      own->add(fn->name, fn->fn, fn->pure ? xb::Purity::Pure : xb::Purity::Impure);
    }
    register_verification_functions(*own);
    print::viewer::register_viewer_functions(*own);
    xb::rt().registry = own;
    ::unsetenv("STATION");
    xb::rt().vars.declare_public("LSTERR", xb::Value(0));
    xb::rt().vars.declare_public("X_ACTCOR", xb::Value(false));
    xb::rt().vars.assign("XB_COL", xb::Value("1"));
  }

  static void statement(const std::string& code, const std::string& name) {
    xb::table::WorkArea& a = area("sitb");
    a.append();
    a.put(a.field_index("COD"), xb::Value(code));
    a.put(a.field_index("DENUM"), xb::Value(name));
    a.flush();
  }

  // A values row: its cells C01, C02, ... as stored.
  static void values(const std::string& statement, const std::string& row, const std::vector<std::string>& cells) {
    xb::table::WorkArea& a = area("rndb");
    a.append();
    a.put(a.field_index("CODS"), xb::Value(statement));
    a.put(a.field_index("CODR"), xb::Value(row));
    for (std::size_t i = 0; i < cells.size(); ++i) {
      a.put(a.field_index(statements::numbered_field("C", static_cast<int>(i + 1))), xb::Value(cells[i]));
    }
    a.flush();
  }

  // Rewrites one cell of a values row.
  static void set_cell(const std::string& statement, const std::string& row, int column, const std::string& text) {
    xb::table::WorkArea& a = area("rndb");
    a.set_order(1);
    ASSERT_TRUE(a.seek(xb::Value(statements::key_part(statement) + statements::key_part(row))));
    a.put(a.field_index(statements::numbered_field("C", column)), xb::Value(text));
    a.flush();
  }

  static void correlation(const std::string& statement, const std::string& code, const std::string& left,
                          const std::string& relation, const std::string& right, const std::string& cleft = "",
                          const std::string& crelation = "", const std::string& cright = "") {
    xb::table::WorkArea& a = area("corb");
    a.append();
    const std::pair<const char*, std::string> fields[] = {{"CODS", statement}, {"CODC", code},     {"ST", left},
                                                          {"REL", relation},   {"DR", right},      {"CST", cleft},
                                                          {"CREL", crelation}, {"CDR", cright}};
    for (const auto& [name, text] : fields) a.put(a.field_index(name), xb::Value(text));
    a.flush();
  }

  static std::string error_list() { return xb::testing::read_bytes(extraction::error_list_path()); }

  static std::vector<std::string> lines(const std::string& text) { return crlf_lines(text); }

  static xb::table::WorkArea& area(const char* alias) { return *xb::table::work_areas().find(alias); }
};

}  // namespace formula::testing
