// The demo notes' operations on the demo itself: the recalculation costs
// the tasks by their hours and counts the task without hours, the totals
// per type come out the same on a second run, and the delimited export
// writes EXPORT/NOTITE.TXT with ";" from the parameters.
#include <gtest/gtest.h>

#include "engine/engine_files.h"
#include "engine/engine_fixture.h"
#include "engine/file_totals.h"
#include "engine/operation_pass.h"
#include "engine/register.h"
#include "framework/services/table_access.h"
#include "mkdemo/cf_demo.h"
#include "mkdemo/demo_dir.h"
#include "mkdemo/engine_demo.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace mkdemo {
namespace {

using xb::Value;

TEST(EngineOpsDemo, RecalculationTotalsAndTheDelimitedExport) {
  static std::once_flag once;
  std::call_once(once, [] { engine::register_engine_functions(*xb::process_registry()); });
  xb::testing::TempDir root;
  engine::testing::EngineHost host;
  const std::string dir = root.path + "/demo";
  ASSERT_EQ(make_demo_directory(dir), "");
  make_reference_demo(dir);
  add_engine_demo(dir);
  host.declare(dir + "/", {"J_"});
  xb::eval_text("X_FISIERE[1][2] := 'Notite'");
  ASSERT_GT(engine::set_current_file(1), 0);
  ASSERT_TRUE(services::H_USEALIAS(Value("j_"), nullptr, "E"));
  xb::table::WorkArea& notes = *xb::table::work_areas().find("j_");
  xb::table::work_areas().select(notes.number());

  xb::PrivateFrame frame;
  frame.declare("X_NROPER", Value("02"));
  frame.declare("APELBAT", Value(true));
  frame.declare("APELBATERR", Value(xb::make_array()));
  EXPECT_EQ(engine::run_operation_pass(), 1);  // the task without hours
  double cost = 0;
  for (notes.go_top(); !notes.eof(); notes.skip(1)) cost += notes.get(notes.field_index("SJ_06")).num();
  EXPECT_DOUBLE_EQ(cost, (3 + 1.5) * 50);

  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(engine::file_totals(Value("01")));
    int totals = 0;
    for (notes.go_top(); !notes.eof(); notes.skip(1))
      if (!notes.deleted() && xb::trim(notes.raw(notes.field_index("SJ_"))) == "T") ++totals;
    EXPECT_EQ(totals, 3);  // OBS, UPG, SAR
  }

  EXPECT_TRUE(xb::eval_text("OPEXPORT(, , 'DEL', , '01')").logical());
  const std::string text = xb::testing::read_bytes(dir + "/EXPORT/NOTITE.TXT");
  EXPECT_NE(text.find(";"), std::string::npos) << text;
  EXPECT_EQ(text.find(","), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\x1A');
}

}  // namespace
}  // namespace mkdemo
