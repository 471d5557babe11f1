/*
 * Runs the utility edition from its first window to the end of its menu. run_utility_shell goes
 * through the start steps in a fixed order and answers 1 as soon as reading the settings, the
 * login or the engine files fail; after that it hands the bar from utility_menu_bar to the menu
 * loop. The bar's rows come from utility_menu_rows, which mixes fixed entries with the commands
 * stored under "UU". register_utility_functions makes the edition's routines callable by name from
 * stored expressions.
 */
#include "linux/utility_shell.h"

#include "framework/services/access.h"
#include "framework/services/app_records.h"
#include "framework/services/gcmd_table.h"
#include "framework/services/journal_recovery.h"
#include "framework/ui/drivers.h"
#include "framework/ui/guards.h"
#include "framework/ui/input.h"
#include "framework/ui/keys.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "framework/ui/window.h"
#include "linux/group_periods.h"
#include "linux/install.h"
#include "linux/menu_builder.h"
#include "linux/package_files.h"
#include "linux/package_help.h"
#include "linux/package_screen.h"
#include "statements/screens/entries.h"
#include "statements/shell/info.h"
#include "statements/shell/main_menu.h"
#include "statements/shell/routines.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace utility {

namespace {

using xb::Value;

// Kept as an unsigned byte because it lies above 0x7F; it is cast to char to make the
// one-character string the background window takes.
constexpr unsigned char kUtilityBackground = 0xB0;

// Without an action the row has three items, not a fourth empty one.
Value menu_row(const char* kind, const std::string& caption, bool enabled, std::optional<Value> action) {
  xb::ArrayPtr row = xb::make_array({Value(kind), Value(caption), Value(enabled)});
  if (action) row->items.push_back(*action);
  return Value(row);
}

}  // namespace

Value utility_menu_rows(const std::string& data_dir) {
  xb::ArrayPtr rows = xb::make_array();
  // The lambda holds its own copy of data_dir, because the menu calls it long after this function
  // has returned.
  rows->items.push_back(menu_row("M", " Import/export descriere ", true, ui::native([data_dir](std::span<const Value>) {
                                   return Value(OP_IMPEXP(data_dir));
                                 })));
  const std::vector<services::GeneralCommand> commands = services::list_commands("UU");
  // The heading is added just when a command will follow it, so the menu has no empty " Utilitare
  // " entry. Its "C" rows must come directly after it.
  if (!commands.empty()) {
    rows->items.push_back(menu_row("M", " Utilitare ", true, std::nullopt));
    for (const services::GeneralCommand& c : commands) {
      rows->items.push_back(menu_row("C", c.name, true, statements::screens::CB_UTIL(c.code)));
    }
  }
  rows->items.push_back(menu_row("M", " Terminare", true, ui::returning(Value(false))));
  return Value(rows);
}

Value utility_menu_bar(const std::string& data_dir) {
  const Value bar = ui::H_NEWMENUBAR("", Value(), Value(), Value(), Value(), Value("Utilitar VARMOLT"), Value("MENU"),
                                     XBLDMENU(utility_menu_rows(data_dir)), Value(xb::make_array({Value(1), Value(1)})));
  // Enter answers true, whereas the " Terminare" row answers false; for Esc the answer is whatever
  // X_ESC returns.
  ui::H_SETEXITKEY(bar, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Selectare", ui::returning(Value(true))));
  ui::H_SETEXITKEY(bar, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Terminare program",
                                     ui::native([](std::span<const Value>) { return shell::X_ESC(); })));
  return bar;
}

int run_utility_shell(const std::string& data_dir) {
  shell::register_global_keys(false);
  xb::Screen& s = xb::screen();
  const Value background =
      ui::H_NEWSCREEN("", Value(1), Value(s.max_row() - 1), Value(), Value("BACKGROUND"),
                      Value(xb::make_array({Value(std::string(1, static_cast<char>(kUtilityBackground)))})));
  ui::H_CREATEWINDOW(background);
  if (!services::X_CITESTE()) return 1;
  shell::start_mouse();
  shell::X_INFGEN();
  if (!services::X_ACCESTEST()) return 1;
  // Comes before the menu, so that no operation starts on tables that still hold a half-finished
  // change.
  services::recover_pending_journal();
  if (!shell::settle_engine_files()) return 1;
  // Every letter answers true here, the maintenance code too: the catalogs
  // stay writable unless one of their files is read-only.
  shell::settle_access_modes(shell::X_OPTLOC(shell::kMaintenanceCode));
  shell::run_menu_loop(utility_menu_bar(data_dir), false);
  ui::H_DESTROYWINDOW(background);
  return 0;
}

void register_utility_functions(xb::Registry& r) {
  r.add("XBLDMENU", [](xb::Args& a) { return XBLDMENU(a[0]); });
  r.add("OP_IMPEXP", [](xb::Args& a) { return Value(OP_IMPEXP(a.str(0))); });
  r.add("X_INSTSIT", [](xb::Args& a) { return Value(X_INSTSIT(a.str(0))); });
  r.add("X_NAMEVALID", [](xb::Args& a) { return Value(X_NAMEVALID(a.str(0))); });
  r.add("X_FLDNAME", [](xb::Args& a) { return Value(X_FLDNAME(static_cast<int>(a.integer(0, 0)))); });
  register_package_help_functions(r);
  if (!r.find("X_UPDATE")) {
    r.add("X_UPDATE", [](xb::Args&) {
      // Lives until the routine returns, so it spans both the message and the wait for a key.
      ui::BottomRowKeeper bottom_row;
      ui::H_MESWAR("Operatie indisponibila");
      ui::message_key();
      return Value(true);
    });
  }
}

}  // namespace utility
