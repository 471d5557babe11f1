// The file window's columns over catalogue rows the data table does not
// match: a field whose column is missing from the table is left out (its
// record screens name it), and a field of a type the catalogue does not know
// shows its column's text whatever the column's own type. Every column's
// value can be shown on a record; none raises a run-time error. A window
// filter whose stored text fails when run ends the program naming its row.
#include <gtest/gtest.h>

#include <mutex>

#include "engine/entry.h"
#include "engine/file_window.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/error_handler.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/fcolumn.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"

namespace engine {
namespace {

using xb::Value;

// J_01 N, J_02 and J_03 whose TIP the catalogue does not know (over an N and
// a D column), J_04 without a column; window 01 shows them all, window 02
// filters J_01 by a text naming no routine.
struct OddCatalogue {
  OddCatalogue() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    testing::CmpsRow number = testing::cmps_row("J_01", 'N', 6);
    testing::CmpsRow odd_number = testing::cmps_row("J_02", 'N', 8, 2);
    testing::CmpsRow odd_date = testing::cmps_row("J_03", 'D', 8);
    testing::CmpsRow gone = testing::cmps_row("J_04", 'C', 5);
    for (testing::CmpsRow* r : {&number, &odd_number, &odd_date, &gone}) r->ff = "X";
    c.cmps = {number, odd_number, odd_date, gone};
    testing::TflRow failing = testing::tfl_row("J_", kTflWindow, "02", "Filtrata");
    failing.filc = "J_01";
    failing.filv = "NU_EXISTA_RUTINA()";
    c.tfl = {testing::tfl_row("J_", kTflWindow, "01", "Toate"), failing};
    const std::vector<testing::FixtureRow> rows = {
        {{"SJ_01", Value(7)}, {"SJ_02", Value(12.5)}, {"SJ_03", Value(xb::Date::from_ymd(2026, 3, 4))}}};
    testing::make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {}, rows, {"J_04"}}},
                               {testing::application_catalog_row()});
    // The catalogue's TIP of J_02 and J_03 becomes a letter it does not know.
    EXPECT_TRUE(xb::testing::use(dir.path + "/CMPS.DBF", "CMPS", false, false, {dir.path + "/CMPS1.NTX"}));
    xb::table::WorkArea& a = xb::table::current_table();
    for (a.go_top(); !a.eof(); a.skip(1)) {
      const std::string id = xb::trim(a.get(a.field_index("COMP")).str_or());
      if (id == "J_02") a.put(a.field_index("TIP"), Value("Q"));
      if (id == "J_03") a.put(a.field_index("TIP"), Value("?"));
    }
    a.commit();
    xb::table::work_areas().close_all();
    host.declare(dir.path + "/", {"J_"});
    set_current_file(1);
    EXPECT_TRUE(use.open(Value("tfl"), "R"));
    EXPECT_TRUE(use.open(Value("j_"), "R"));
    xb::table::work_areas().select(xb::table::work_areas().number_of("j_"));
    xb::table::current_table().go_top();
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  services::TableUse use;
};

TEST(FileWindowColumns, AMissingColumnIsLeftOutAndAnUnknownTypeShownAsText) {
  OddCatalogue f;
  const Value columns = browse_columns("01", Value());
  std::vector<std::string> shown;
  for (const Value& col : columns.arr().items) {
    const Value value = xb::eval(col.arr().at1(ui::browse::FColumn::kValue), {});
    shown.push_back(value.is_string()   ? xb::trim(value.str())
                    : value.is_number() ? std::to_string(static_cast<int>(value.num()))
                                        : "?");
  }
  const std::vector<std::string> want = {"7", "12.50", "04/03/2026"};
  EXPECT_EQ(shown, want);
}

TEST(FileWindowColumns, AWindowFilterThatFailsEndsNamingItsRow) {
  OddCatalogue f;
  services::install_error_handler();
  const services::testing::Ending e = services::testing::run_to_end(f.host.t, [] { browse_columns("02", Value()); });
  EXPECT_EQ(e.code, 3);
  EXPECT_NE(e.console.find("Undefined function: NU_EXISTA_RUTINA (J_ FISIER 02 FILV)"), std::string::npos)
      << e.console;
}

}  // namespace
}  // namespace engine
