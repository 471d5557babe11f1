/*
 * Builds a small catalog with one command table in a temporary directory and checks how its stored
 * commands are found, offered and run. Each command is script text that leaves its own word in the
 * variable RULAT, so reading RULAT afterwards tells which one ran. The single test goes from the
 * item list to the column view, then to the window opened with a scripted key, and ends with the
 * failure messages. Its steps depend on each other, because RULAT and the open table carry over.
 */
#include "framework/services/table_operations.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/service_fixture.h"
#include "framework/services/table_access.h"
#include "framework/services/table_layouts.h"
#include "xbase/table/areas.h"
#include "framework/ui/records.h"
#include "xbase/compile.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/term.h"
#include "xbase/term/key_script.h"
#include "xbase/variables.h"

namespace services {
namespace {

using testing::ServiceRuntime;
using xb::Value;

testing::Row operation_command(const std::string& code, const std::string& name, const std::string& script,
                     const std::string& explanation = "") {
  return {{"COD", Value(code)},    {"NUME", Value(name)},   {"CMD", Value(script)},
          {"DESCH", Value(true)},  {"EXPL1", Value(explanation)}};
}

// Members are built in the order declared, so the runtime exists before the constructor body
// writes tables and loads the catalog. They are destroyed in reverse, the runtime last.
struct OperationsCommandDir {
  OperationsCommandDir() {
    data = dir.path + "/";
    ::unsetenv("H_FIL0");
    testing::make_catalog(data + "FILES.DBF", {{"gcmd", "GCMD", "", "Comenzi generale", "", {}, {}}});
    testing::make_table(data + "GCMD.DBF", layouts::gcmd(),
                        {operation_command("OFIRM1", "Actualizare", "RULAT := 'unu'"), operation_command("OFIRM2", "Export", "RULAT := 'doi'"),
                         operation_command("OALT1", "Altceva", "RULAT := 'trei'"),
                         operation_command("X_CAMP", "Campuri", "RULAT := 'campuri'" + std::string("\r\n") +
                                                          "DISPBOX(2, 2, 10, 40, 1)")});
    testing::answer_contention_quietly();
    load_catalog(data, "B");
    xb::rt().vars.declare_public("H_APPLCODE", Value("B"));
  }
  ServiceRuntime t;
  xb::testing::TempDir dir;
  std::string data;
};

TEST(TableOperations, CommandsOfATableBecomeItemsThatRunThem) {
  OperationsCommandDir d;
  xb::PrivateFrame f;
  f.declare("RULAT", Value(""));
  f.declare("X_OPER", Value("V"));
  // The lower-case name still finds OFIRM1 and OFIRM2, the codes made of O and FIRM. The third
  // item is a line placed first, which the call with false leaves out.
  const Value items = X_READIEF10("O", "firm", true);
  ASSERT_EQ(items.arr().items.size(), 3u);
  EXPECT_EQ(ui::PCmd(items.arr().items[0]).text(), std::string(11, '\xC4'));  // as wide as "Actualizare"
  EXPECT_EQ(ui::PCmd(items.arr().items[1]).text(), "Actualizare");
  EXPECT_EQ(ui::PCmd(items.arr().items[2]).text(), "Export");
  xb::eval(ui::PCmd(items.arr().items[2]).action(), {});
  EXPECT_EQ(xb::rt().vars.get("RULAT").str(), "doi");
  EXPECT_EQ(xb::rt().vars.get("X_OPER").str(), "O");
  EXPECT_EQ(X_READIEF10("O", "firm", false).arr().items.size(), 2u);

  // The column view needs a table open.
  const std::size_t tones = d.t.terminal->tones().size();
  EXPECT_TRUE(X_VIEWCOL());
  // One more tone and an unchanged RULAT show that X_CAMP did not run.
  EXPECT_EQ(d.t.terminal->tones().size(), tones + 1);
  EXPECT_EQ(xb::rt().vars.get("RULAT").str(), "doi");

  // The F10 window over the current table: the first item chosen with Enter.
  TableUse use;
  ASSERT_TRUE(use.open(Value("gcmd"), "SR"));
  xb::table::work_areas().select(slot_of("gcmd"));
  d.t.terminal->script().key("Enter");
  EXPECT_TRUE(X_EXECIEF10("O", "FIRM"));
  EXPECT_EQ(xb::rt().vars.get("RULAT").str(), "unu");
  // An empty script proves that the window consumed the Enter key.
  EXPECT_TRUE(d.t.terminal->script().empty());

  // None defined; a command that is gone.
  for (const auto& [run, text] :
       {std::pair<std::function<void()>, std::string>{[] { X_EXECIEF10("O", "NIMIC"); },
                                                     "Nu exista operatii definite pentru Comenzi generale"},
        {[] { run_table_command("NUEXIS"); }, "NUEXIS - comanda generala inexistenta sau inchisa !"}}) {
    std::string shown;
    // With no keys left in the script, waiting for input throws, and the exception carries the
    // screen text. If the call returned normally, shown would stay empty and the search below
    // would fail.
    try {
      run();
    } catch (const xb::ScriptExhausted& e) {
      shown = e.dump;
    }
    EXPECT_NE(shown.find(text), std::string::npos) << shown;
  }
  // The second line of X_CAMP draws a box, so equal images before and after mean that X_VIEWCOL
  // put the screen back.
  const xb::ScreenImage before = xb::screen().save(0, 0, xb::screen().max_row(), xb::screen().max_col());
  EXPECT_TRUE(xb::eval_text("X_VIEWCOL()").logical());
  EXPECT_EQ(xb::rt().vars.get("RULAT").str(), "campuri");
  EXPECT_EQ(xb::screen().save(0, 0, xb::screen().max_row(), xb::screen().max_col()), before);
  use.close();
}

}  // namespace
}  // namespace services
