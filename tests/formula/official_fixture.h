// Fixtures for the official files and the cell cursor: the framework
// started on a demo directory with its official part (group B, statements
// B10 and B20, the catalog entry "bfin" and the empty files in BILANT), and
// values written straight into the values table.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/services/begin.h"
#include "framework/services/app_records.h"
#include "framework/services/table_access.h"
#include "mkdemo/full_demo.h"
#include "tools/demo_copy.h"
#include "mkdemo/official_demo.h"
#include "statements/shell/shell_fixture.h"
#include "statement_tables/encodings.h"
#include "xbase/error.h"
#include "xbase/filesystem.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace formula::testing {

struct OfficialDemo : shell::testing::Console {
  // `fs`, when given, is the runtime's file system from the start.
  explicit OfficialDemo(std::unique_ptr<xb::FileSystem> fs = nullptr) {
    const bool own_fs = fs != nullptr;
    if (fs) xb::rt().set_fs(std::move(fs));
    ::unsetenv("H_FIL0");
    // Copied from the one the program built, unless built through the
    // test's own file system.
    EXPECT_EQ(own_fs ? mkdemo::make_full_demo(dir.path) : mkdemo::testing::copy_full_demo(dir.path), "");
    mkdemo::add_official_demo(dir.path);
    shell::declare_program_state(program);
    services::H_BEGIN(dir.path);
    services::X_CITESTE();
    xb::rt().settings.deleted = true;
    xb::rt().vars.assign("GRUPACURENTA", xb::Value("B"));
  }

  std::string unit_file() const { return dir.file("BILANT/UNITATE.DBF"); }
  std::string data_file() const { return dir.file("BILANT/DATE.DBF"); }

  // Writes one values record per row: {statement, row, cells}.
  struct Row {
    std::string statement, row;
    std::vector<std::string> cells;
  };
  void values(const std::vector<Row>& rows) {
    services::TableUse use;
    ASSERT_TRUE(use.open(xb::Value("rndb")));
    xb::table::WorkArea& a = xb::table::aliased_table("rndb");
    for (const Row& r : rows) {
      a.append();
      a.put(a.field_index("CODS"), xb::Value(r.statement));
      a.put(a.field_index("CODR"), xb::Value(r.row));
      for (std::size_t i = 0; i < r.cells.size(); ++i) {
        a.put(a.field_index(statements::numbered_field("C", static_cast<int>(i + 1))), xb::Value(r.cells[i]));
      }
    }
    a.commit();
    use.close();
  }

  // The data rows of a statement in key order ("CODR" as stored, TITLU).
  std::vector<std::pair<std::string, std::string>> data_rows(const std::string& statement) {
    std::vector<std::pair<std::string, std::string>> out;
    services::TableUse use;
    EXPECT_TRUE(use.open(xb::Value("drdb")));
    xb::table::WorkArea& a = xb::table::aliased_table("drdb");
    a.set_order(1);
    const std::string key = statements::key_part(statement);
    for (a.seek(xb::Value(key), true); !a.eof() && std::string(a.raw(a.field_index("CODS"))) == key; a.skip(1)) {
      if (a.deleted() || std::string(a.raw(a.field_index("TIP"))) != "D") continue;
      out.emplace_back(std::string(a.raw(a.field_index("CODR"))), std::string(a.raw(a.field_index("TITLU"))));
    }
    use.close();
    return out;
  }

  // Runs body, which is expected to end the program: its exit code and the
  // console text (-1 when it returned).
  template <class Body>
  std::pair<int, std::string> program_end(Body&& body) {
    const std::size_t from = t.console.str().size();
    int code = -1;
    try {
      body();
    } catch (const xb::ProgramEnd& e) {
      code = e.code;
    }
    return {code, t.console.str().substr(from)};
  }

  xb::testing::TempDir dir;
  xb::PrivateFrame program;
};

// Runs python3 (the system's, with python3-dbfread and python3-dbf) on a
// script; gives its output.
inline std::string python(const std::string& script, const xb::testing::TempDir& dir) {
  const std::string path = dir.file("script.py");
  xb::testing::write_bytes(path, script);
  return xb::testing::run_command("/usr/bin/python3 " + path + " 2>&1");
}

}  // namespace formula::testing
