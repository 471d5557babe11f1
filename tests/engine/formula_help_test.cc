// HLP_FORMULE: the commands per source letter, in the letters' order ("t"
// adds none, "p" only with the accounts table), and the pull-down itself.
#include "engine/formula_help.h"

#include <gtest/gtest.h>

#include "engine/register.h"
#include "engine_fixture.h"
#include "xbase/compile.h"
#include "xbase/term/headless_terminal.h"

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
  try {
    xb::eval_text("HLP_FORMULE(2, 10, 'tcf')");
  } catch (const xb::ScriptExhausted& e) {
    shown = e.dump;
  }
  EXPECT_NE(shown.find("Ajutor formule"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Cimpuri"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Constante/functii - utilizator"), std::string::npos) << shown;
}

}  // namespace
}  // namespace engine
