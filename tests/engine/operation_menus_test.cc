// The F10 menus of an engine file: which operations the browse's and a
// record screen's menus offer (row filters, hidden rows, OPER1/OPER6, the
// "F", "A" and "R" letters), the chosen operation run on the current record
// by name, a beep without items, and a lookup window's menu of view
// screens, which leaves the file on its record; the file window's bar
// across the screen and its lists built again when highlighted.
#include "engine/operation_menus.h"

#include <gtest/gtest.h>

#include "engine/entry.h"
#include "engine/file_window.h"
#include "engine/record_screens.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/window.h"
#include "framework/ui/records.h"
#include "framework/ui/table_window.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"

namespace engine {
namespace {

using xb::Value;

testing::EngineCatalogs operation_menu_catalogs() {
  testing::EngineCatalogs c;
  c.cmps = {testing::cmps_row("J_01", 'N', 6), testing::cmps_row("J_02", 'C', 3), testing::cmps_row("J_03", 'N', 8)};
  for (testing::CmpsRow& r : c.cmps) {
    r.fg = "XX";
    r.ff = "X";
  }
  const auto op = [](const char* nr, const char* denum, const char* tipf, std::vector<std::string> oper = {}) {
    testing::TflRow r = testing::tfl_row("J_", kTflOperation, nr, denum);
    r.tipf = tipf;
    r.oper = std::move(oper);
    return r;
  };
  testing::TflRow sar = op("04", "Doar sarcini", "-", {"", "J_03 := 1"});
  sar.filc = "J_02";
  sar.filv = "'SAR'";
  testing::TflRow view = testing::tfl_row("J_", kTflScreen, "01", "Nota");
  view.tipf = "V";
  testing::TflRow view_sar = testing::tfl_row("J_", kTflScreen, "02", "Sarcina");
  view_sar.tipf = "V";
  view_sar.filc = "J_02";
  view_sar.filv = "'SAR'";
  c.tfl = {testing::tfl_row("J_", kTflWindow, "01", "Toate"),
           view,
           view_sar,
           op("01", "Dublare", "-", {"", "J_03 := J_01 * 2"}),
           op("02", "Cu pregatire", "-", {"X_ARTCALC := .T."}),
           op("03", "Doar din pull-down", "F-"),
           sar,
           op("05", "Pe articol", "AR-", {"", "J_03 := J_01 + 100"}),
           op("06", "<ascuns", "AR"),
           op("07", "Doar A", "A"),
           op("08", "Cu incheiere", "AR", {"", "", "", "", "", "X_ARTCALC := .T."})};
  return c;
}

struct OperationMenuFixture {
  explicit OperationMenuFixture(const testing::EngineCatalogs& catalogs = operation_menu_catalogs()) {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::make_engine_files(dir.path + "/", catalogs,
                               {{"J_", "Notite", "Nota", {"STR(SJ_01,6)"},
                                 {{{"SJ_01", Value(7)}, {"SJ_02", Value("SAR")}},
                                  {{"SJ_01", Value(9)}, {"SJ_02", Value("UPG")}},
                                  {{"SJ_01", Value(11)}, {"SJ_02", Value("SAR")}}},
                                 {}}},
                               {testing::application_catalog_row()});
    testing::make_application_table(dir.path + "/");
    host.declare(dir.path + "/", {"J_"});
    frame.declare("X_OPER", Value());
    frame.declare("X_NROPER", Value("  "));
    set_current_file(1);
    EXPECT_TRUE(file_names(Value("J_;")));
    EXPECT_TRUE(tfl.open(Value("tfl"), "R"));
    EXPECT_TRUE(data.open(Value("j_"), "E"));
    area = &xb::table::aliased_table("j_");
    xb::table::work_areas().select(area->number());
    xb::eval_text("X_SETFIS(1)");
  }
  std::vector<std::string> offered(char kind, std::uint32_t recno) {
    area->go_to(recno);
    std::vector<std::string> nrs;
    for (const TflRow& r : menu_operations(kind, area->number())) nrs.push_back(r.nr);
    return nrs;
  }
  double column(std::uint32_t recno, const char* name) {
    area->go_to(recno);
    return area->get(area->field_index(name)).num();
  }
  std::string run(const std::function<void()>& body) {
    try {
      body();
    } catch (const xb::ScriptExhausted& e) {
      return e.dump;
    }
    return host.t.terminal->dump();
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  xb::PrivateFrame frame;
  services::TableUse tfl, data;
  xb::table::WorkArea* area = nullptr;
};

TEST(OperationMenus, WhatTheBrowseAndTheRecordScreenOffer) {
  OperationMenuFixture f;
  struct Case {
    char kind;
    std::uint32_t recno;
    std::vector<std::string> nrs;
  };
  const Case cases[] = {
      {'O', 1, {"01", "04", "05", "07"}},  // SAR: the filtered row too
      {'O', 2, {"01", "05", "07"}},        // 02 has OPER1, 08 OPER6, 03 "F", 06 hidden
      {'o', 1, {"05", "08"}},              // "A" and "R" both
  };
  for (const Case& c : cases) EXPECT_EQ(f.offered(c.kind, c.recno), c.nrs) << c.kind << c.recno;
}

TEST(OperationMenus, TheChosenOperationRunsOnTheCurrentRecord) {
  OperationMenuFixture f;
  f.area->go_to(2);
  f.host.t.terminal->script().key("Enter");
  bool ran = false;
  f.run([&] { ran = operations_menu('O'); });
  EXPECT_TRUE(ran);
  EXPECT_DOUBLE_EQ(f.column(2, "SJ_03"), 18);
  EXPECT_DOUBLE_EQ(f.column(1, "SJ_03"), 0);  // only the current record

  // The pull-down: titled with the singular name, its right edge at 72.
  f.area->go_to(1);
  const std::string shown = f.run([] { operations_menu('O'); });
  EXPECT_NE(shown.find("Operatii / Nota"), std::string::npos) << shown;
  const xb::Screen& s = f.host.t.terminal->shown();
  EXPECT_NE(s.cell(4, 72).ch, ' ') << shown;  // the frame's top right corner
  EXPECT_EQ(s.cell(3, 72).ch, ' ') << shown;
  EXPECT_NE(shown.find("04 Doar sarcini"), std::string::npos) << shown;
}

TEST(OperationMenus, NoItemsBeepsAndTheLookupMenuViewsAScreen) {
  OperationMenuFixture f;
  f.area->go_to(2);
  // A file without operations: a beep, nothing shown.
  const std::size_t tones = f.host.t.terminal->tones().size();
  xb::eval_text("X_FISIERE[1][1] := 'K_'");
  EXPECT_FALSE(operations_menu('o'));
  xb::eval_text("X_FISIERE[1][1] := 'J_'");
  EXPECT_GT(f.host.t.terminal->tones().size(), tones);

  // The lookup's F10 lists the view screens whose row filter holds: on an
  // UPG note only 01.
  std::string shown = f.run([&] { screens_menu(Value()); });
  EXPECT_NE(shown.find("Operatii/notite"), std::string::npos) << shown;
  EXPECT_NE(shown.find("01 Nota"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("02 Sarcina"), std::string::npos) << shown;
  // Chosen, it views the record; the view's own F10 offers the record
  // operations ("A" and "R").
  f.host.t.terminal->script().key("Enter").key("F10");
  shown = f.run([&] { screens_menu(Value()); });
  EXPECT_NE(shown.find("VIZUALIZARE NOTA / Nota"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Operatii / Nota"), std::string::npos) << shown;
  EXPECT_NE(shown.find("05 Pe articol"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("01 Dublare"), std::string::npos) << shown;
  // Left with Esc, the file stays on the record looked up.
  f.host.t.terminal->script().key("Enter").key("Esc");
  f.run([&] { EXPECT_TRUE(screens_menu(Value())); });
  EXPECT_EQ(f.area->recno(), 2u);
}

TEST(OperationMenus, PagingAViewSkipsTheRecordsItsScreenLeavesOut) {
  OperationMenuFixture f;
  xb::PrivateFrame frame;
  frame.declare("X_WFILE", ui::browse::H_NEWFILEWINDOW(
                               "", Value(6), Value(0), Value(23), Value(79), Value(""), Value(),
                               Value(xb::make_array({ui::tables::column("Nr", "SJ_01", "")})),
                               ui::make_record({Value(f.area->number()), Value(1), Value(1), Value(1)})));
  f.area->go_to(1);
  // Screen 02 shows the SAR notes only: PgDn passes over note 9.
  f.host.t.terminal->script().key("PgDn");
  const std::string shown = f.run([] { view_record("02"); });
  EXPECT_NE(shown.find(":     11"), std::string::npos) << shown;
  EXPECT_EQ(f.area->recno(), 3u);
  // Past the last SAR note the view ends.
  f.host.t.terminal->script().key("PgDn");
  f.run([] { view_record("02"); });
  EXPECT_TRUE(f.host.t.terminal->script().empty());
}

// F10 in the browse of the file window offers the operations of the
// browsed record and runs the chosen one on it; the browse shows the result.
TEST(OperationMenus, F10InTheFileWindowRunsOnTheBrowsedRecord) {
  OperationMenuFixture f;
  f.area->go_top();
  f.host.t.terminal->script().key("Down").wait(0.05).key("F10").wait(0.05);
  std::string shown = f.run([] { run_file_window(); });
  EXPECT_NE(shown.find("Notite / Toate"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Operatii / Nota"), std::string::npos) << shown;
  EXPECT_NE(shown.find("01 Dublare"), std::string::npos) << shown;
  EXPECT_NE(shown.find("07 Doar A"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("04 Doar sarcini"), std::string::npos) << shown;  // the SAR notes only
  EXPECT_EQ(shown.find("02 Cu pregatire"), std::string::npos) << shown;  // OPER1

  f.area->go_top();
  f.host.t.terminal->script().key("Down").wait(0.05).key("F10").wait(0.05).key("Enter").wait(0.1);
  shown = f.run([] { run_file_window(); });
  EXPECT_DOUBLE_EQ(f.column(2, "SJ_03"), 18);
  EXPECT_DOUBLE_EQ(f.column(1, "SJ_03"), 0);
  EXPECT_NE(shown.find("      18"), std::string::npos) << shown;
}

void register_list_adding_procedure() {
  static std::once_flag once;
  std::call_once(once, [] {
    xb::process_registry()->add("FW_ADDLIST", [](xb::Args&) {
      xb::table::WorkArea& tfl = *xb::table::work_areas().find("tfl");
      tfl.append();
      tfl.put(tfl.field_index("FIS"), Value("J_"));
      tfl.put(tfl.field_index("ORD"), Value("5"));
      tfl.put(tfl.field_index("NR"), Value("02"));
      tfl.put(tfl.field_index("DENUM"), Value("Lista adaugata"));
      tfl.commit();
      return Value(true);
    });
  });
}

// The file window whose operation 09 adds list 02 to the catalog; the
// browse on the first note.
struct ListAddingFixture {
  static testing::EngineCatalogs catalogs() {
    register_list_adding_procedure();
    testing::EngineCatalogs c = operation_menu_catalogs();
    c.tfl.push_back(testing::tfl_row("J_", kTflList, "01", "Lista de la inceput"));
    testing::TflRow add = testing::tfl_row("J_", kTflOperation, "09", "Lista noua");
    add.tipf = "-";
    add.oper = {"", "FW_ADDLIST()"};
    c.tfl.push_back(add);
    return c;
  }
  ListAddingFixture() : f(catalogs()) {
    f.tfl.close();
    EXPECT_TRUE(f.tfl.open(Value("tfl"), "E"));
    xb::table::work_areas().select(f.area->number());
    f.area->go_top();
  }
  OperationMenuFixture f;
};

// A list added to the catalog while the file window is open is offered the
// next time "Listare selectiva" is highlighted (here by an operation run
// from F10 on the bar), however the pull-down is opened again: by moving
// onto the command, by Enter on a browse line, or by Enter on the bar where
// the command stayed highlighted while the operation ran.
TEST(OperationMenus, AListAddedMeanwhileIsOffered) {
  const struct {
    const char* how;
    std::vector<const char*> reopen;
  } cases[] = {
      {"moving on the bar", {"Enter", "Esc", "Left", "Right", "Enter"}},
      {"Enter in the browse", {"Down", "Enter"}},
      {"Enter on the bar, still highlighted", {"Enter"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    ListAddingFixture lf;
    OperationMenuFixture& f = lf.f;
    f.host.t.terminal->script().key("Right").wait(0.05).key("Right").wait(0.05).key("Enter").wait(0.05).key("Esc");
    f.host.t.terminal->script().wait(0.05).key("F10").wait(0.05).key("End").wait(0.05).key("Enter").wait(0.1);
    for (const char* key : c.reopen) f.host.t.terminal->script().key(key).wait(0.05);
    const std::string shown = f.run([] { run_file_window(); });
    EXPECT_NE(shown.find("01 Lista de la inceput"), std::string::npos) << shown;
    EXPECT_NE(shown.find("02 Lista adaugata"), std::string::npos) << shown;
  }
}

// The file window's bar lies on row 1 across the full width, over a wider
// main menu left on the screen: no piece of the menu's frame shows beside it.
TEST(OperationMenus, TheFileWindowsBarCoversAWideMenu) {
  OperationMenuFixture f;
  const Value menu = ui::H_NEWMENUBAR(
      "", Value(1), Value(4), Value(), Value(74), Value("Situatii si analize economico-financiare"), Value(),
      Value(xb::make_array({ui::H_NEWBCMD(Value("Operatii curente")), ui::H_NEWBCMD(Value("Terminare"))})), Value());
  ui::H_CREATEWINDOW(menu);
  const std::string shown = f.run([] { run_file_window(); });
  ui::H_DESTROYWINDOW(menu);
  std::vector<std::string> rows;
  for (std::size_t at = 0, end; at < shown.size(); at = end + 1) {
    end = shown.find('\n', at);
    if (end == std::string::npos) end = shown.size();
    rows.push_back(shown.substr(at, end - at));
  }
  ASSERT_GT(rows.size(), 5u) << shown;
  EXPECT_NE(rows[2].find("Notite / Toate"), std::string::npos) << shown;
  std::string top = "\u250c";
  for (int i = 0; i < 78; ++i) top += "\u2500";
  top += "\u2510";
  EXPECT_EQ(rows[1], top) << shown;
  EXPECT_TRUE(rows[3].starts_with("\u251c") && rows[3].ends_with("\u2524")) << shown;
  EXPECT_TRUE(rows[5].starts_with("\u2514") && rows[5].ends_with("\u2518")) << shown;
}

}  // namespace
}  // namespace engine
