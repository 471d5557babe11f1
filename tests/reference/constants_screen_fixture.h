// The constants screen's tests: the program's routines registered, a
// headless console, and the framework started on a small data directory
// whose catalog also names "dict", "cf" and "funi" (made empty), as MAIN
// has it after its records are read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/services/startup_fixture.h"
#include "framework/services/table_access.h"
#include "reference/cf_layouts.h"
#include "statements/shell/shell_fixture.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace reference::testing {

using ScreenRow = std::vector<std::pair<std::string, xb::Value>>;

struct ConstantsDir : shell::testing::Console {
  // `den2`: the dictionary has the second name DEN2.
  explicit ConstantsDir(bool den2 = false) {
    ::unsetenv("H_FIL0");
    shell::declare_program_state(program);
    services::testing::DataDir d;
    const Table* dict = den2 ? &dict_table_with_den2() : &dict_table();
    for (const Table* table : {dict, &cf_table(), &funi_table()}) {
      d.more.push_back({std::string(table->alias), std::string(table->file), "", std::string(table->user_name), "",
                        {std::string(table->index)}, {std::string(table->key)}});
    }
    services::testing::make_data_dir(dir.path, d);
    for (const Table* table : {dict, &cf_table(), &funi_table()}) {
      EXPECT_TRUE(statements::create_statement_table(*table, dir.path + "/"));
    }
    services::H_BEGIN(dir.path);
    services::X_CITESTE();
    xb::rt().settings.deleted = true;
    xb::rt().settings.insert = false;
    xb::rt().settings.confirm = true;
  }

  // Runs fn with this station's runtime current.
  template <class Fn>
  void as_current(Fn&& fn) {
    xb::RuntimeScope scope(t.runtime);
    fn();
  }

  // Runs fn with the tables open as the screen's entry opens them.
  template <class Fn>
  void with_tables(Fn&& fn) {
    services::TableUse use;
    ASSERT_TRUE(use.open(xb::Value(xb::make_array({xb::Value("cf"), xb::Value("funi"), xb::Value("dict")}))));
    fn();
    use.close();
  }

  // The same, as a static helper, with "cf" current.
  template <class Fn>
  static void with_cf(Fn&& fn) {
    services::TableUse use;
    ASSERT_TRUE(use.open(xb::Value(xb::make_array({xb::Value("cf"), xb::Value("funi"), xb::Value("dict")}))));
    xb::table::work_areas().select(xb::table::work_areas().number_of("cf"));
    fn();
    use.close();
  }

  static void add(std::string_view alias, const ScreenRow& fields) {
    xb::table::WorkArea& a = xb::table::aliased_table(alias);
    ASSERT_TRUE(a.append());
    for (const auto& [name, value] : fields) a.put(a.field_index(name), value);
    a.commit();
    a.unlock(a.recno());
  }

  // The worked progressive function and its four intervals.
  static void impozit() {
    add("cf", {{"COD", xb::Value("IMPOZIT")}, {"DENUMIRE", xb::Value("Impozit")}, {"TIP", xb::Value("P")}});
    const double bands[][4] = {{0, 1000, 0, 0}, {1000, 3000, 0, 10}, {3000, 10000, 200, 16}, {10000, 999999.99, 1320, 40}};
    for (const auto& b : bands) {
      add("funi", {{"COD", xb::Value("IMPOZIT")}, {"ARGI", xb::Value(b[0])}, {"ARGS", xb::Value(b[1])},
                   {"CFIX", xb::Value(b[2])}, {"CPRO", xb::Value(b[3])}});
    }
  }

  // The number of live records of a table whose field begins with `text`.
  static int count(std::string_view alias, const char* field, const std::string& text) {
    xb::table::WorkArea& a = xb::table::aliased_table(alias);
    int n = 0;
    for (a.go_top(); !a.eof(); a.skip(1)) {
      if (!a.deleted() && std::string(a.raw(a.field_index(field))).starts_with(text)) ++n;
    }
    return n;
  }

  xb::testing::TempDir dir;
  xb::PrivateFrame program;
};

// A second workstation on a ConstantsDir's directory (its own runtime and
// headless screen).
struct SecondStation : shell::testing::Console {
  explicit SecondStation(const std::string& dir) {
    ::unsetenv("H_FIL0");
    shell::declare_program_state(program);
    services::H_BEGIN(dir);
    services::X_CITESTE();
  }
  // Runs fn as this station, then gives the caller's runtime back.
  template <class Fn>
  void as(Fn&& fn) {
    xb::RuntimeScope scope(t.runtime);
    fn();
  }
  xb::PrivateFrame program;
};

}  // namespace reference::testing
