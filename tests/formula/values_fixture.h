// Fixtures for the evaluation tests: a runtime with a values table (alias
// "rndb", indexed on CODS + CODR) in a scratch directory, rows written by
// code, and a fake binding of the account functions.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "formula/account_functions.h"
#include "formula/register.h"
#include "statement_tables/encodings.h"
#include "statement_tables/layouts.h"
#include "support/test_runtime.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"
#include "xbase/table/table_fixtures.h"

namespace formula::testing {

inline void register_formula_once() {
  static std::once_flag once;
  std::call_once(once, [] { register_formula_functions(*xb::process_registry()); });
}

// A runtime whose values table is open as "rndb" in area 1, current.
struct ValuesFixture {
  ValuesFixture() {
    register_formula_once();
    const std::string path = dir.file("RINDAT.DBF");
    EXPECT_TRUE(xb::table::create_table(path, statements::rndb_fields()));
    xb::table::UseSpec spec;
    spec.path = path;
    spec.alias = "rndb";
    EXPECT_TRUE(xb::table::work_areas().use(spec));
    xb::table::IndexSpec index;
    index.path = dir.file("RINDAT.NTX");
    index.key = "CODS+CODR";
    EXPECT_TRUE(area().create_index(index));
    xb::rt().vars.assign("XB_SIT", xb::Value("S"));
    xb::rt().vars.assign("XB_COL", xb::Value("1"));
    xb::rt().vars.assign("XB_ERROR", xb::Value(0));
  }

  static xb::table::WorkArea& area() { return *xb::table::work_areas().find("rndb"); }

  // Adds a values row with the texts of its first columns.
  std::uint32_t row(const std::string& statement, const std::string& code, const std::vector<std::string>& cells,
                    bool deleted = false) {
    xb::table::WorkArea& a = area();
    a.append();
    a.put(a.field_index("CODS"), xb::Value(statement));
    a.put(a.field_index("CODR"), xb::Value(code));
    for (std::size_t i = 0; i < cells.size(); ++i) {
      a.put(a.field_index(statements::numbered_field("C", static_cast<int>(i + 1))), xb::Value(cells[i]));
    }
    if (deleted) a.remove();
    a.flush();
    return a.recno();
  }

  xb::testing::TempDir dir;  // outlives the runtime, which closes the tables
  xb::testing::TestRuntime t;
};

// Account functions answering from tables: "sid 411" -> value, and RUL
// "411=401" -> value; every call is recorded with the EXACT setting seen.
class FakeAccounts : public AccountFunctions {
 public:
  std::map<std::string, double> balances;
  std::map<std::string, double> postings_of;
  std::vector<std::string> calls;

  double account(std::string_view word, const xb::Value& code, const xb::Value&) override {
    const std::string key = std::string(word) + " " + code.str_or();
    calls.push_back(key);
    auto it = balances.find(key);
    return it == balances.end() ? 0 : it->second;
  }
  double postings(const xb::Value& debit, const xb::Value& credit) override {
    const std::string key = debit.str_or() + "=" + credit.str_or();
    calls.push_back("rul " + key + (xb::rt().settings.exact ? " exact" : ""));
    auto it = postings_of.find(key);
    return it == postings_of.end() ? 0 : it->second;
  }
};

inline std::shared_ptr<FakeAccounts> bind_fake_accounts() {
  auto fake = std::make_shared<FakeAccounts>();
  bind_account_functions(fake);
  return fake;
}

}  // namespace formula::testing
