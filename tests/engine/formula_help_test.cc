// HLP_FORMULE: the commands per source letter, in the letters' order ("t"
// adds none, "p" only with the accounts table), and the pull-down itself.
#include "engine/formula_help.h"

#include <gtest/gtest.h>

#include "engine/register.h"
#include "engine_fixture.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/key_script.h"

namespace engine {
namespace {

TEST(FormulaHelp, CommandsPerLetter) {
  using Items = std::vector<std::string>;
  EXPECT_EQ(formula_help_items("ncfap", true, "Nomenclator"),
            (Items{"Nomenclator", "Cimpuri", "Constante/functii - utilizator", "                  - predefinite",
                   "Plan de cont"}));
  EXPECT_EQ(formula_help_items("tpfc", false, "n8"), (Items{"Constante/functii - utilizator", "Cimpuri"}));
  EXPECT_EQ(formula_help_items("", true, "n8"), Items{});
}

TEST(FormulaHelp, ThePullDown) {
  static std::once_flag once;
  std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
  testing::EngineHost host;
  std::string shown;
  host.t.terminal->script() = xb::parse_key_script("Shift+F1\nEnter");  // the exit keys
  try {
    xb::eval_text("HLP_FORMULE(2, 10, 'tcf')");
  } catch (const xb::ScriptExhausted& e) {
    shown = e.dump;
  }
  EXPECT_NE(shown.find("Ajutor formule"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Cimpuri"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Constante/functii - utilizator"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Enter       - Executare operatie"), std::string::npos) << shown;  // Enter among the exit keys
}

// "Cimpuri" opens the field catalog for its pick list and closes it after.
TEST(FormulaHelp, AnItemOpensItsTableAndClosesIt) {
  static std::once_flag once;
  std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
  testing::EngineCatalogs c;
  testing::CmpsRow note = testing::cmps_row("J_01", 'C', 5);
  note.description = "Nota de test";
  c.cmps = {note};
  xb::testing::TempDir dir;
  testing::EngineHost host;
  make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {}, {}, {}}});
  host.declare(dir.path + "/", {"J_"});
  xb::eval_text("X_SETFIS(1)");
  if (xb::table::WorkArea* open = xb::table::work_areas().find("cmps")) xb::table::work_areas().close(open->number());
  host.t.terminal->script() = xb::parse_key_script("Enter\nEsc");
  xb::eval_text("HLP_FORMULE(2, 10, 'c')");
  EXPECT_EQ(xb::table::work_areas().find("cmps"), nullptr);
  std::string shown;
  host.t.terminal->script() = xb::parse_key_script("Enter");
  try {
    xb::eval_text("HLP_FORMULE(2, 10, 'c')");
  } catch (const xb::ScriptExhausted& e) {
    shown = e.dump;
  }
  EXPECT_NE(shown.find("J_01"), std::string::npos) << shown;  // the pick list read the catalog
}

}  // namespace
}  // namespace engine
