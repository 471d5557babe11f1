// The engine's entry and menus over fixture catalogs: a wrong mode refused
// with nothing opened; the names read from the file catalog; the menu
// letters from the TFL rows (hidden rows left out); VF_SAL's message forms
// with the file left on its record when the key is missing.
#include "engine/entry.h"

#include <gtest/gtest.h>

#include "engine/engine_files.h"
#include "engine/file_window.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "xbase/registry.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"

namespace engine {
namespace {

using testing::cmps_row;
using testing::tfl_row;
using xb::Value;

testing::EngineCatalogs entry_catalogs() {
  testing::EngineCatalogs c;
  c.cmps = {cmps_row("J_01", 'N', 6), cmps_row("J_02", 'C', 3)};
  testing::TflRow view = tfl_row("J_", kTflScreen, "01", "Nota");
  view.tipf = "VMA";
  testing::TflRow hidden = tfl_row("J_", kTflScreen, "02", "<ascuns");
  hidden.tipf = "V";
  testing::TflRow remove = tfl_row("J_", kTflScreen, "03", "Stergere");
  remove.tipf = "S";
  testing::TflRow list = tfl_row("J_", kTflList, "01", "Lista");
  c.tfl = {view, hidden, remove, list, tfl_row("J_", kTflOperation, "01", "Operatie")};
  return c;
}

struct EntryFixture {
  EntryFixture() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::make_engine_files(dir.path + "/", entry_catalogs(),
                               {{"J_", "Notite", "Nota", {"STR(SJ_01,6)"}, {{{"SJ_01", Value(7)}}, {{"SJ_01", Value(9)}}}, {}}});
    host.declare(dir.path + "/", {"J_"});
    set_current_file(1);
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
};

std::string screen_when_waiting(const std::function<void()>& body) {
  try {
    body();
  } catch (const xb::ScriptExhausted& e) {
    return e.dump;
  }
  return {};
}

TEST(EngineEntry, AWrongModeIsRefusedWithNothingOpened) {
  EntryFixture f;
  const int before = xb::table::work_areas().current_number();
  Value result(true);
  const std::string screen = screen_when_waiting([&] { result = run_engine_file(Value(" "), Value(), Value(), Value()); });
  EXPECT_NE(screen.find("Apel op_sal ERONAT !"), std::string::npos) << screen;
  EXPECT_EQ(xb::table::work_areas().find("j_"), nullptr);
  EXPECT_EQ(xb::table::work_areas().current_number(), before);
}

TEST(EngineEntry, NamesFromTheCatalogAndTheMenuLetters) {
  EntryFixture f;
  EXPECT_TRUE(file_names(Value("J_;")));
  EXPECT_EQ(current_entry().plural(), "Notite");
  EXPECT_EQ(current_entry().singular(), "Nota");

  services::TableUse use;
  ASSERT_TRUE(use.open(Value("tfl"), "R"));
  // Screens: V, M and A from 01, S from 03 (02 is hidden); a list; an operation.
  EXPECT_EQ(menu_letters(), "VEADOL");
}

TEST(EngineEntry, ExistenceMessagesAndTheRecordKept) {
  EntryFixture f;
  ASSERT_TRUE(file_names(Value("J_;")));
  services::TableUse use;
  ASSERT_TRUE(use.open(Value("j_"), "R"));
  xb::table::WorkArea& a = xb::table::aliased_table("j_");
  a.go_to(2);
  const RecordLookup missing = record_exists("J_", Value("     8"));
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.message, "Nota INEXISTENTA in Notite !");
  EXPECT_EQ(a.recno(), 2u);
  const RecordLookup found = record_exists("J_", Value("     7"));
  EXPECT_TRUE(found.found);
  EXPECT_EQ(found.message, "Nota EXISTENTA in Notite !");
  EXPECT_EQ(a.recno(), 1u);
  EXPECT_EQ(record_exists("X_", Value("1")).message, " INEXISTENT in  !");
}

}  // namespace
}  // namespace engine
