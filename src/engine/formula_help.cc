#include "engine/formula_help.h"

#include "framework/services/catalog.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/window.h"
#include "framework/ui/drivers.h"
#include "xbase/blanks.h"

namespace engine {

namespace {

using xb::Value;

std::string formula_help_n8_name() {
  const int slot = services::slot_of("n8");
  return slot > 0 ? xb::trim(services::slot_user_name(slot)) : std::string("n8");
}

Value formula_help_action(char letter, bool all_files) {
  return ui::native([letter, all_files](std::span<const Value>) -> Value {
    switch (letter) {
      case 'n': return ui::run_operation("HLP_N8", {});
      case 'c': return ui::run_operation("HLP_CMPS", {Value(all_files)});
      case 'f': return ui::run_operation("HLP_CF", {});
      case 'a': {
        const std::string path = services::alias_path("cmps") + "FORMULE.hlp";
        return ui::run_operation("H_VIEWFILE", {Value(path), Value("Constante/functii predefinite (FORMULE.hlp)"),
                                                Value(254), Value(60)});
      }
      case 'p':
        if (!ui::run_operation("PELDAVER", {}).logical_or(true)) return Value(false);
        return ui::run_operation("HLP_CONT", {Value(3), Value(2), Value(21), Value("")});
      default: return Value();
    }
  });
}

}  // namespace

std::vector<std::string> formula_help_items(const std::string& letters, bool with_accounts, const std::string& n8_name) {
  std::vector<std::string> out;
  for (const char c : letters) {
    switch (c) {
      case 'n': out.push_back(n8_name); break;
      case 'c': out.emplace_back("Cimpuri"); break;
      case 'f': out.emplace_back("Constante/functii - utilizator"); break;
      case 'a': out.emplace_back("                  - predefinite"); break;
      case 'p':
        if (with_accounts) out.emplace_back("Plan de cont");
        break;
      default: break;
    }
  }
  return out;
}

void register_formula_help(xb::Registry& r) {
  r.add("HLP_FORMULE", [](xb::Args& a) {
    const std::string letters = a.str(2);
    const bool all_files = letters.find('t') != std::string::npos;
    const bool accounts = services::slot_of("cont") > 0;
    std::vector<Value> commands;
    for (const char c : letters) {
      if (c == 'p' && !accounts) continue;
      const std::vector<std::string> item = formula_help_items(std::string(1, c), accounts, formula_help_n8_name());
      if (item.empty()) continue;
      commands.push_back(ui::H_NEWPCMD(Value(item[0]), formula_help_action(c, all_files)));
    }
    const Value state(xb::make_array({Value(1)}));
    ui::H_MESHLP("Enter       - Executare operatie");
    const Value w = ui::H_NEWPULLDOWN("", a[0], a[1], Value(), Value(), Value("Ajutor formule"), Value("HELP"),
                                      Value(xb::make_array(std::move(commands))), state);
    return ui::H_POPUPWINDOW(w);
  });
}

}  // namespace engine
