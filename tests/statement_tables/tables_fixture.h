// Fixtures for the statement-table tests: the six tables made empty in a
// scratch directory and open under their aliases, each in the work area
// numbered as its place in the list (grsd 1 ... corb 6), and records
// written by field name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "statement_tables/encodings.h"
#include "statement_tables/layouts.h"
#include "support/test_runtime.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace statements::testing {

using Fields = std::vector<std::pair<std::string, xb::Value>>;

// Opens the six tables of `dir` in the running runtime.
inline void open_statement_tables(const xb::testing::TempDir& dir, bool shared) {
  int area = 1;
  for (const StatementTable& table : statement_tables()) {
    xb::table::WorkAreas& w = xb::table::work_areas();
    w.select(area++);
    xb::table::UseSpec spec;
    spec.path = dir.file(std::string(table.file) + ".DBF");
    spec.alias = std::string(table.alias);
    spec.indexes = {dir.file(std::string(table.index) + ".NTX")};
    spec.mode.shared = shared;
    EXPECT_TRUE(w.use(spec));
  }
  xb::table::work_areas().select(1);
}

// Makes the six tables in `dir` and opens them in the running runtime.
inline void open_statement_tables(const xb::testing::TempDir& dir) {
  for (const StatementTable& table : statement_tables()) EXPECT_TRUE(create_statement_table(table, dir.path));
  open_statement_tables(dir, false);
}

struct StatementTables {
  StatementTables() { open_statement_tables(dir); }
  // With a file system of the test's (installed before any table opens).
  explicit StatementTables(std::unique_ptr<xb::FileSystem> fs) {
    t.runtime.set_fs(std::move(fs));
    open_statement_tables(dir);
  }

  static xb::table::WorkArea& area(std::string_view alias) { return *xb::table::work_areas().find(alias); }

  // Appends a record to the table and gives its number.
  static std::uint32_t add(std::string_view alias, const Fields& fields, bool deleted = false) {
    xb::table::WorkArea& a = area(alias);
    a.append();
    for (const auto& [name, value] : fields) {
      const int i = a.field_index(name);
      EXPECT_GE(i, 0) << name;
      a.put(i, value);
    }
    if (deleted) a.remove();
    a.commit();
    if (a.shared()) a.unlock(a.recno());
    return a.recno();
  }

  static std::uint32_t statement(const std::string& code, const std::string& name, int counter = 0) {
    return add("sitb", {{"COD", xb::Value(code)}, {"DENUM", xb::Value(name)}, {"NB_UPD", xb::Value(counter)}});
  }

  // A title row whose column 1 is defined.
  static std::uint32_t title_row(const std::string& statement, const std::string& row,
                                 const ColumnDefinition& column = {"Sold", 'N', 15, 2, "AN CURENT"}) {
    return add("drdb", {{"CODS", xb::Value(statement)},
                        {"CODR", xb::Value(row)},
                        {"TIP", xb::Value(" ")},
                        {"C01", xb::Value(encode_column_definition(column))},
                        {"PRIM", xb::Value(title_row_primary_flags())}});
  }

  // A data row with the formulas of its first columns.
  static std::uint32_t data_row(const std::string& statement, const std::string& row,
                                const std::vector<std::string>& cells = {}, const std::string& letters = "",
                                const std::string& flags = "") {
    Fields f = {{"CODS", xb::Value(statement)}, {"CODR", xb::Value(row)}, {"TIP", xb::Value("D")},
                {"TR", xb::Value(letters)},     {"PRIM", xb::Value(flags)}};
    for (std::size_t i = 0; i < cells.size(); ++i) {
      f.emplace_back(numbered_field("C", static_cast<int>(i + 1)), xb::Value(cells[i]));
    }
    return add("drdb", f);
  }

  xb::testing::TempDir dir;  // outlives the runtime, which closes the tables
  xb::testing::TestRuntime t;
};

}  // namespace statements::testing
