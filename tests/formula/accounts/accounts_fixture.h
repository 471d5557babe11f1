// Fixtures for the account-function tests: a data directory with the
// six statement tables open under their aliases ("grsd", "grsi", ...), the
// accounting databases beside it written by the ledger generator, and the
// run variables a cell of extraction has.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formula/accounts/register.h"
#include "formula/register.h"
#include "framework/ui/ui_support.h"
#include "mkdemo/ledger.h"
#include "statement_tables/encodings.h"
#include "statement_tables/layouts.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace formula::accounts::testing {


inline xb::Date ymd(int y, int m, int d) { return xb::Date::from_ymd(y, m, d); }

// The routines the account tests run with, in a registry of their own:
// the runtime's, the framework's screens and the formula and account
// routines. Not the process-wide registry, where other tests of the same
// program register the whole program (whose XPARAM_SCT, say, reads the
// program's parameter table, which these fixtures do not have).
inline std::shared_ptr<xb::Registry> accounts_registry() {
  auto r = std::make_shared<xb::Registry>();
  xb::register_runtime_functions(*r);
  ui::testing::register_framework_functions(*r);
  register_formula_functions(*r);
  register_account_functions(*r);
  return r;
}

struct LedgerFixture {
  LedgerFixture() {
    xb::rt().registry = accounts_registry();
    data = dir.path + "/DATE/";
    std::filesystem::create_directories(data);
    xb::rt().settings.default_dir = data;
    xb::rt().settings.deleted = true;  // as the program runs
    for (const statements::StatementTable& table : statements::statement_tables()) {
      const std::string alias(table.alias);
      statements::create_statement_table(table, data);
      xb::table::UseSpec spec;
      spec.path = data + std::string(table.file) + ".DBF";
      spec.alias = alias;
      spec.indexes = {data + std::string(table.index) + ".NTX"};
      spec.new_area = true;
      EXPECT_TRUE(xb::table::work_areas().use(spec));
    }
    xb::table::work_areas().select(1);
    xb::rt().vars.assign("XB_SIT", xb::Value("A001"));
  }

  // Writes period `column` of group A: its name, dates and directory.
  void period(int column, const std::string& name, xb::Date start, xb::Date end, const std::string& directory) {
    put("grsd", statements::numbered_field("CP", column), xb::Value(name));
    put("grsi", statements::numbered_field("DI", column), xb::Value(start));
    put("grsi", statements::numbered_field("DS", column), xb::Value(end));
    put("grsi", statements::numbered_field("P", column), xb::Value(directory));
  }

  // An accounting database in a directory beside the data directory.
  std::string database(const std::string& name, const mkdemo::Ledger& ledger) {
    const std::string where = dir.path + "/" + name;
    mkdemo::write_ledger(where, ledger);
    return where;
  }

  // The variables a cell of extraction has: an empty error list and ERR.
  void cell() {
    xb::VariableStore& v = xb::rt().vars;
    v.assign("FSTR", xb::Value(""));
    v.assign("I_ERR", xb::Value(0));
    v.assign("ERR", xb::Value(xb::make_array()));
    v.assign("ICOL", xb::Value("1"));
    v.assign("XB_RIND", xb::Value("10"));
    v.assign("XB_COL", xb::Value("1"));
    v.assign("XB_ERROR", xb::Value(0));
  }
  static std::string list() { return xb::rt().vars.get("FSTR").str_or(); }
  static int xb_error() { return static_cast<int>(xb::rt().vars.get("XB_ERROR").num_or(-1)); }

  ui::testing::ScratchDir dir;  // outlives the runtime, which closes the tables
  ui::testing::Console console;
  std::string data;

 private:
  static void put(const char* alias, const std::string& field, const xb::Value& v) {
    xb::table::WorkArea& a = *xb::table::work_areas().find(alias);
    a.go_top();
    if (a.eof()) {
      a.append();
      a.put(a.field_index("COD"), xb::Value("A"));
    }
    a.put(a.field_index(field), v);
    a.flush();
  }
};

// A balance row in money units.
inline mkdemo::BalanceRow balance(const std::string& code, double s0db, double s0cr, std::vector<double> rdb = {},
                                  std::vector<double> rcr = {}) {
  mkdemo::BalanceRow b;
  b.code = code;
  b.s0db = static_cast<mkdemo::Cents>(s0db * 100);
  b.s0cr = static_cast<mkdemo::Cents>(s0cr * 100);
  for (std::size_t m = 0; m < rdb.size(); ++m) b.rdb[m] = static_cast<mkdemo::Cents>(rdb[m] * 100);
  for (std::size_t m = 0; m < rcr.size(); ++m) b.rcr[m] = static_cast<mkdemo::Cents>(rcr[m] * 100);
  return b;
}

}  // namespace formula::accounts::testing
