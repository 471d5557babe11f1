/*
 * Offers a pull-down of help lists for someone typing a formula and runs the one chosen.
 * HLP_FORMULE turns a string of letters into commands and keeps beside them the letters that
 * really got one, so that the chosen option's number leads back to its letter. formula_help_item
 * then opens the table the letter needs, runs the help and closes the table.
 */
#include "engine/formula_help.h"

#include "engine/engine_files.h"
#include "framework/services/catalog.h"
#include "framework/services/table_access.h"
#include "framework/ui/keys.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/drivers.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/term/keys.h"

namespace engine {

namespace {

using xb::Value;

// Without a slot for the table its plain name "n8" serves as the menu text.
std::string formula_help_n8_name() {
  const int slot = services::slot_of("n8");
  return slot > 0 ? xb::trim(services::slot_user_name(slot)) : std::string("n8");
}

// The catalog table an item works on ("" none): opened for the item and
// closed after it, unless it was open already.
const char* formula_help_table(char letter) {
  switch (letter) {
    case 'n': return "n8";
    case 'c': return "cmps";
    case 'f': return "cf";
    case 'p': return "cont";
    default: return "";
  }
}

Value formula_help_run(char letter, bool all_files) {
  switch (letter) {
    case 'n': return ui::run_operation("HLP_N8", {});
    case 'c': {
      // Typing mode NIL: the trimmed id goes in at the cursor.
      const Value code = all_files ? Value() : Value(current_code());
      return ui::run_operation("HLP_CMPS", {Value(), Value(), Value(), Value(), code});
    }
    case 'f': return ui::run_operation("HLP_CF", {});
    case 'a': {
      const std::string path = services::alias_path("cmps") + "FORMULE.hlp";
      return ui::run_operation("H_VIEWFILE", {Value(path), Value("Constante/functii predefinite (FORMULE.hlp)"),
                                              Value(254), Value(60)});
    }
    case 'p':
      // A NIL answer counts as true, so only an explicit false stops the account list.
      if (!ui::run_operation("PELDAVER", {}).logical_or(true)) return Value(false);
      return ui::run_operation("HLP_CONT", {Value(3), Value(2), Value(21), Value("")});
    default: return Value();
  }
}

Value formula_help_item(char letter, bool all_files) {
  services::TableUse use;
  if (const std::string table = formula_help_table(letter); !table.empty()) use.open(Value(table), "R");
  const Value result = formula_help_run(letter, all_files);
  use.close();
  return result;
}

}  // namespace

// Letters without an entry add nothing, so the result can be shorter than the input: "ctfap" gives
// four items with accounts and three without.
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
    std::string chosen_letters;
    for (const char c : letters) {
      if (c == 'p' && !accounts) continue;
      const std::vector<std::string> item = formula_help_items(std::string(1, c), accounts, formula_help_n8_name());
      if (item.empty()) continue;
      commands.push_back(ui::H_NEWPCMD(Value(item[0]), ui::returning(Value(true))));
      // Grows in step with the commands. For "ctfap" with accounts it becomes "cfap", so option 3
      // is "a" although "a" stands fourth in the input.
      chosen_letters += c;
    }
    // Handed to the pull-down with 1 in it and read back after the run as the number of the chosen
    // option.
    const Value state(xb::make_array({Value(1)}));
    const Value w = ui::H_NEWPULLDOWN("", a[0], a[1], Value(), Value(), Value("Ajutor formule"), Value("HELP"),
                                      Value(xb::make_array(std::move(commands))), state);
    ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter       - Executare operatie", ui::returning(Value(true))));
    if (!ui::H_POPUPWINDOW(w).logical_or(false)) return Value(false);
    const int n = static_cast<int>(state.arr().at1(1).num_or(0));
    // The option number counts from 1, so it is checked against the letters kept before it is used
    // as an index.
    if (n < 1 || n > static_cast<int>(chosen_letters.size())) return Value(false);
    return formula_help_item(chosen_letters[static_cast<std::size_t>(n - 1)], all_files);
  });
}

}  // namespace engine
