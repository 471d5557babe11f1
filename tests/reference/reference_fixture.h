// Fixtures for the reference-table tests: a data directory whose catalog
// names "dict", "cf" and "funi", the three tables made empty there, the
// catalog loaded into a runtime with every service routine and the
// reference routines registered, "cf" and "funi" open (and "dict" unless
// asked otherwise), and rows written by field name.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/service_fixture.h"
#include "framework/services/table_access.h"
#include "reference/cf_layouts.h"
#include "reference/cf_register.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace reference::testing {

using Row = std::vector<std::pair<std::string, xb::Value>>;

inline void register_reference_once() {
  static std::once_flag once;
  std::call_once(once, [] { register_reference_functions(*xb::process_registry()); });
}

// Makes the three tables in `dir` and opens them under their aliases in
// new work areas, without a catalog.
inline void open_reference_tables(const xb::testing::TempDir& dir) {
  for (const Table* table : {&dict_table(), &cf_table(), &funi_table()}) {
    EXPECT_TRUE(statements::create_statement_table(*table, dir.path));
    xb::table::UseSpec spec;
    spec.path = dir.file(std::string(table->file) + ".DBF");
    spec.alias = std::string(table->alias);
    spec.indexes = {dir.file(std::string(table->index) + ".NTX")};
    spec.new_area = true;
    EXPECT_TRUE(xb::table::work_areas().use(spec));
  }
}

struct ReferenceTables {
  explicit ReferenceTables(bool open_dict = true, bool den2 = false) {
    const std::string data = dir.path + "/";
    std::vector<services::testing::CatalogRow> rows;
    for (const Table* table : {den2 ? &dict_table_with_den2() : &dict_table(), &cf_table(), &funi_table()}) {
      rows.push_back({std::string(table->alias), std::string(table->file), "", std::string(table->user_name), "",
                      {std::string(table->index)}, {std::string(table->key)}});
      EXPECT_TRUE(statements::create_statement_table(*table, data));
    }
    services::testing::make_catalog(data + "FILES.DBF", rows);
    register_reference_once();
    services::testing::answer_contention_quietly();
    services::load_catalog(data, "B");
    EXPECT_TRUE(services::H_USEALIAS(xb::Value(open_dict ? "cf" : "funi"), state));
    EXPECT_TRUE(services::H_USEALIAS(xb::Value(open_dict ? "funi" : "cf"), state));
    if (open_dict) {
      EXPECT_TRUE(services::H_USEALIAS(xb::Value("dict"), state));
    }
  }

  static xb::table::WorkArea& area(std::string_view alias) { return *xb::table::work_areas().find(alias); }

  // Appends a row and gives its record number.
  static std::uint32_t add(std::string_view alias, const Row& fields) {
    xb::table::WorkArea& a = area(alias);
    EXPECT_TRUE(a.append());
    for (const auto& [name, value] : fields) {
      const int i = a.field_index(name);
      EXPECT_GE(i, 0) << name;
      a.put(i, value);
    }
    a.commit();
    a.unlock(a.recno());
    return a.recno();
  }

  static std::uint32_t term(const std::string& rubric, const std::string& term, int width, const std::string& name,
                            const std::string& tip = "B", bool upper = true) {
    return add("dict", {{"RUB", xb::Value(rubric)},
                        {"TERM", xb::Value(term)},
                        {"LUNG", xb::Value(width)},
                        {"UPPER", xb::Value(upper)},
                        {"TIP", xb::Value(tip)},
                        {"DEN", xb::Value(name)}});
  }

  static std::uint32_t constant(const std::string& code, const std::string& type, const xb::Value& value = {},
                                const std::string& valcod = "") {
    Row r = {{"COD", xb::Value(code)}, {"TIP", xb::Value(type)}, {"VALCOD", xb::Value(valcod)}};
    if (value.is_number()) r.emplace_back("VALOARE", value);
    return add("cf", r);
  }

  static std::uint32_t interval(const std::string& code, double argi, double args, double cfix, double cpro) {
    return add("funi", {{"COD", xb::Value(code)},
                        {"ARGI", xb::Value(argi)},
                        {"ARGS", xb::Value(args)},
                        {"CFIX", xb::Value(cfix)},
                        {"CPRO", xb::Value(cpro)}});
  }

  // The progressive function of the worked values, its intervals stored in
  // reverse so that only the index gives their order.
  static void impozit() {
    constant("IMPOZIT", "P");
    interval("IMPOZIT", 10000, 999999.99, 1320, 40);
    interval("IMPOZIT", 3000, 10000, 200, 16);
    interval("IMPOZIT", 1000, 3000, 0, 10);
    interval("IMPOZIT", 0, 1000, 0, 0);
  }

  xb::testing::TempDir dir;  // outlives the runtime, which closes the tables
  services::testing::ServiceRuntime t;
  xb::ArrayPtr state = xb::make_array();
};

}  // namespace reference::testing
