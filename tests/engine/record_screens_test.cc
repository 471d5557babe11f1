// Around the record screens: the screen's general command runs before each
// form, and with views logged a view, an edit left without saving and a
// delete not confirmed each leave one completed "V" entry in the event log;
// a number marked with asterisks that the edit passes over stays marked
// through the save.
#include "engine/record_screens.h"

#include <gtest/gtest.h>

#include "engine/entry.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/event_log.h"
#include "framework/services/table_access.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/key_script.h"
#include "xbase/variables.h"

namespace engine {
namespace {

using xb::Value;

// Three screens run one after the other, and the counter and the log are looked at when they are
// done: the counter shows that the general command ran once per form, the log that each visit left
// its entry.
TEST(RecordScreens, TheGeneralCommandRunsAndViewsAreLogged) {
  static std::once_flag once;
  std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
  xb::testing::TempDir dir;
  testing::EngineHost host;
  testing::EngineCatalogs c;
  c.cmps = {testing::cmps_row("J_01", 'N', 6)};
  c.cmps[0].fg = "X";
  testing::TflRow screen = testing::tfl_row("J_", kTflScreen, "01", "Nota");
  screen.tipf = "VMS";
  c.tfl = {screen};
  testing::make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {}, {{{"SJ_01", Value(4)}}}, {}}},
                             {testing::application_catalog_row(),
                              {"hlog", "HLOG", "", "Lista evenimente", "", {}, {}, false},
                              {"gcmd", "GCMD", "", "Comenzi generale", "", {}, {}, false}});
  testing::make_application_table(dir.path + "/");
  services::testing::make_table(dir.path + "/HLOG.DBF", services::layouts::hlog(), {});
  services::testing::make_table(
      dir.path + "/GCMD.DBF", services::layouts::gcmd(),
      {{{"COD", Value("J_A01")}, {"NUME", Value("Inainte de nota")}, {"CMD", Value("FORMS_SEEN := FORMS_SEEN + 1")},
        {"DESCH", Value(true)}}});
  host.declare(dir.path + "/", {"J_"});
  // The frame makes FORMS_SEEN visible to the command run from inside the screens, and has to
  // outlive them. It starts at 0 because the command adds 1 to the value it finds.
  xb::PrivateFrame frame;
  frame.declare("FORMS_SEEN", Value(0));
  services::H_LOGSTATE(Value(true), Value(true));
  EXPECT_TRUE(file_names(Value()));
  set_current_file(1);
  services::TableUse use;
  ASSERT_TRUE(use.open(Value("tfl"), "R"));
  ASSERT_TRUE(use.open(Value("j_"), "E"));
  xb::table::WorkArea& notes = xb::table::aliased_table("j_");
  xb::table::work_areas().select(notes.number());
  notes.go_top();

  // Keys are queued before the call that reads them: Esc leaves the view, Esc abandons the edit,
  // and N with Enter refuses the delete.
  xb::KeyScript& keys = host.t.terminal->script();
  keys.key("Esc");
  view_record("01");
  keys.key("Esc");
  edit_record(1, "01");
  keys.keys("N").key("Enter");
  delete_record("01");
  EXPECT_EQ(xb::rt().vars.get("FORMS_SEEN").num(), 3);
  EXPECT_FALSE(notes.deleted());

  services::TableUse log;
  ASSERT_TRUE(log.open(Value("hlog"), "R"));
  xb::table::WorkArea& h = xb::table::aliased_table("hlog");
  // The loop alone would pass on an empty log, so the entries are counted too: one view, one
  // abandoned edit and one refused delete make 3.
  int views = 0;
  for (h.go_top(); !h.eof(); h.skip(1)) {
    EXPECT_EQ(xb::trim(h.get(h.field_index("SD01")).str()), "V");
    EXPECT_EQ(xb::trim(h.get(h.field_index("SD02")).str()), ">");  // completed
    EXPECT_EQ(xb::trim(h.get(h.field_index("SD03")).str()), "Nota");
    ++views;
  }
  EXPECT_EQ(views, 3);
}

// Fills a number column with asterisks, edits the text beside it and saves. Writing the number
// back from its value would replace the marks, so the test looks at the stored characters and not
// at a value.
TEST(RecordScreens, AMarkedNumberPassedOverStaysMarkedThroughTheSave) {
  static std::once_flag once;
  std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
  xb::testing::TempDir dir;
  testing::EngineHost host;
  testing::EngineCatalogs c;
  c.cmps = {testing::cmps_row("J_03", 'N', 5, 1), testing::cmps_row("J_02", 'C', 6)};
  c.cmps[0].fg = "M";
  c.cmps[1].fg = "M";
  testing::TflRow screen = testing::tfl_row("J_", kTflScreen, "01", "Nota");
  screen.tipf = "VMS";
  c.tfl = {screen};
  testing::make_engine_files(dir.path + "/", c,
                             {{"J_", "Notite", "Nota", {}, {{{"SJ_03", Value(1.5)}, {"SJ_02", Value("vechi")}}}, {}}},
                             {testing::application_catalog_row(),
                              {"hlog", "HLOG", "", "Lista evenimente", "", {}, {}, false}});
  testing::make_application_table(dir.path + "/");
  services::testing::make_table(dir.path + "/HLOG.DBF", services::layouts::hlog(), {});
  host.declare(dir.path + "/", {"J_"});
  EXPECT_TRUE(file_names(Value()));
  set_current_file(1);
  services::TableUse use;
  ASSERT_TRUE(use.open(Value("tfl"), "R"));
  ASSERT_TRUE(use.open(Value("j_"), "E"));
  xb::table::WorkArea& notes = xb::table::aliased_table("j_");
  xb::table::work_areas().select(notes.number());
  notes.go_top();
  // Written raw because a numeric value cannot express asterisks; five of them fill the column's
  // width of 5.
  notes.put_raw(notes.field_index("SJ_03"), "*****");
  notes.flush();

  xb::KeyScript& keys = host.t.terminal->script();
  // Clears the field first, otherwise letters of "vechi" would remain next to the typed "nou".
  keys.key("Ctrl+Y").wait(0.02);
  keys.keys("nou").wait(0.02);
  // J_02 takes the typing although the catalog lists J_03 before it; the second Enter leaves J_03
  // without a change.
  for (const char* key : {"Enter", "Enter"}) keys.key(key).wait(0.02);  // J_02 typed, J_03 passed over
  // D and Enter answer the question about saving, which comes after the last input.
  keys.keys("D").wait(0.02);
  keys.key("Enter").wait(0.02);
  // The keys are meant to be just enough. If the edit still waits for one, the test fails with the
  // screen it stopped at instead of ending on an uncaught exception.
  try {
    edit_record(1, "01");
  } catch (const xb::ScriptExhausted& e) {
    ADD_FAILURE() << e.dump;
  }
  notes.go_top();
  // Trimmed because the column is 6 wide and the raw text comes padded with spaces.
  EXPECT_EQ(xb::rtrim(notes.raw(notes.field_index("SJ_02"))), "NOU");  // its picture upper-cases
  EXPECT_EQ(notes.raw(notes.field_index("SJ_03")), "*****");
}

}  // namespace
}  // namespace engine
