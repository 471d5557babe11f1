// Fixtures for the statement screens' tests: the program's routines
// registered, a headless console, and the framework started on a fresh demo
// directory (group A with statements A001-A003) as MAIN has it after its
// records are read; the statement tables opened as the screens' entries
// open them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/services/begin.h"
#include "framework/services/app_records.h"
#include "framework/services/table_access.h"
#include "framework/ui/keys.h"
#include "framework/ui/window.h"
#include "xbase/term/keys.h"
#include "statements/shell/main_menu.h"
#include "statements/screens/entries.h"
#include "statements/screens/record_screen.h"
#include "statements/screens/row_buffer.h"
#include "statement_tables/encodings.h"
#include "statement_tables/saving.h"
#include "statements/shell/shell_fixture.h"
#include "statement_tables/lookups.h"
#include "mkdemo/full_demo.h"
#include "tools/demo_copy.h"
#include "xbase/filesystem.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace statements::screens::testing {

struct Demo : shell::testing::Console {
  // `fs`, when given, is the runtime's file system from the start.
  explicit Demo(int rows = 25, int cols = 80, std::unique_ptr<xb::FileSystem> fs = nullptr) : Console(rows, cols) {
    const bool own_fs = fs != nullptr;
    if (fs) xb::rt().set_fs(std::move(fs));
    ::unsetenv("H_FIL0");
    // Copied from the one the program built, unless built through the
    // test's own file system.
    EXPECT_EQ(own_fs ? mkdemo::make_full_demo(dir.path) : mkdemo::testing::copy_full_demo(dir.path), "");
    shell::declare_program_state(program);
    services::H_BEGIN(dir.path);
    services::X_CITESTE();
    // As MAIN sets them.
    xb::rt().settings.deleted = true;
    xb::rt().settings.insert = false;
    xb::rt().settings.confirm = true;
  }
  // Runs fn with the tables open as an OP_ entry opens them.
  template <class Fn>
  void with_tables(const char* aliases, Fn&& fn) {
    services::TableUse use;
    std::vector<xb::Value> names;
    std::string list = aliases;
    for (std::size_t at = 0; at < list.size();) {
      const std::size_t end = list.find(',', at);
      names.emplace_back(list.substr(at, end == std::string::npos ? std::string::npos : end - at));
      at = end == std::string::npos ? list.size() : end + 1;
    }
    ASSERT_TRUE(use.open(xb::Value(xb::make_array(std::move(names)))));
    fn();
    use.close();
  }
  // F10, typed anywhere, notes the screen as it stands (after the idle
  // repaint the "wait" before it gives the windows), its text and its
  // attributes.
  void snapshots() {
    ui::H_SETGLOBALKEY(ui::H_NEWKEY(xb::Value(xb::key::f_key(10)), "",
                                    ui::native([this](std::span<const xb::Value>) {
                                      shots.push_back(terminal.dump());
                                      shot_attributes.push_back(terminal.dump_attributes());
                                      return xb::Value();
                                    })));
  }
  // Runs fn with this station's runtime current.
  template <class Fn>
  void as_current(Fn&& fn) {
    xb::RuntimeScope scope(t.runtime);
    fn();
  }
  std::string shot(std::size_t i) const { return i < shots.size() ? shots[i] : "(no snapshot)"; }

  xb::testing::TempDir dir;
  xb::PrivateFrame program;
  std::vector<std::string> shots;
  std::vector<std::string> shot_attributes;
};

// Adds a group with its period names (tables grsd open).
inline void add_group(const std::string& code, const std::string& name, const std::vector<std::string>& periods) {
  RecordScreen g("grsd", "A");
  g.set("COD", xb::Value(code));
  g.set("DENUMIRE", xb::Value(name));
  const xb::Value cp = g.get("CP");
  for (std::size_t i = 0; i < periods.size(); ++i) cp.arr().items[i] = xb::Value(periods[i]);
  ASSERT_EQ(g.add(code), services::SaveResult::Saved);
}

// Adds a copy of a statement with its rows (tables sitb and drdb open).
inline void copy_statement(const std::string& from, const std::string& to) {
  ASSERT_TRUE(VF_SITB(from).found);
  RecordScreen s("sitb", "A");
  s.read();
  s.set("COD", xb::Value(to));
  services::SaveSteps more;
  more.after_write = [from, to] { COPY_DRDB(from, to); };
  ASSERT_EQ(s.add(to, {}, true, more), services::SaveResult::Saved);
}

// Adds a data row with one formula in every column its title row heads
// (tables drdb and sitb open).
inline void add_data_row(const std::string& statement, const std::string& code, const std::string& formula) {
  rows::RowBuffer row = rows::blank_row(kDataRow);
  row.statement = statement;
  row.row = code;
  row.title[0] = "Rind " + code;
  ASSERT_TRUE(rows::take_title_columns(row));
  for (std::size_t c = 0; c < row.active.size(); ++c) {
    if (row.active[c]) row.data.formulas[c] = formula;
  }
  const Lookup parent = VF_SITB(statement);
  ASSERT_TRUE(parent.found);
  ASSERT_EQ(add_record("drdb", rows::row_key(row), [&row] { rows::DRDB_WRITE(row); }, Parent{statement, parent.counter}),
            services::SaveResult::Saved);
}

// A second workstation started on a Demo's directory (its own runtime and
// headless screen; STATION tells the two apart).
struct Station : shell::testing::Console {
  explicit Station(const std::string& dir) {
    ::unsetenv("H_FIL0");
    shell::declare_program_state(program);
    services::H_BEGIN(dir);
    services::X_CITESTE();
    xb::rt().settings.insert = false;
    xb::rt().settings.confirm = true;
  }
  // Runs fn as this station (its runtime current), then gives the caller's
  // runtime back.
  template <class Fn>
  void as(Fn&& fn) {
    xb::RuntimeScope scope(t.runtime);
    fn();
  }
  xb::PrivateFrame program;
};

}  // namespace statements::screens::testing
