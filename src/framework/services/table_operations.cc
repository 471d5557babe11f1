/*
 * Turns the general commands of a table into menu items and runs the chosen one. X_READIEF10 wraps
 * each listed command in a native block that holds its code, X_EXECIEF10 hands those items to the
 * F10 window, and choosing one leads to run_table_command. There GCMD_BEGIN must succeed before
 * the command is logged and run, and GCMD_END follows on every exit after that. X_VIEWCOL takes a
 * separate path through GCMD_EXEC.
 */
#include "framework/services/table_operations.h"

#include <algorithm>

#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/event_log.h"
#include "framework/services/gcmd.h"
#include "framework/services/gcmd_table.h"
#include "framework/ui/browse/f10_menu.h"
#include "framework/ui/drivers.h"
#include "framework/ui/guards.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/names.h"
#include "xbase/table/areas.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace services {

using xb::Value;

namespace {
constexpr unsigned char kLine = 0xC4;
}

void run_table_command(const std::string& code) {
  // Set before the lookup, so X_OPER is "O" even when the command turns out not to be found.
  xb::rt().vars.assign("X_OPER", Value("O"));
  const std::string shown = trim(code);
  const std::optional<GeneralCommand> found = find_command(code);
  CommandArgs args;
  if (found && !found->explanation[0].empty()) args.confirm = Value(true);
  if (!found || !GCMD_BEGIN(code, args)) {
    ui::H_MESERR(shown + " - comanda generala inexistenta sau inchisa !", 0);
    return;
  }
  // Declared only once GCMD_BEGIN has succeeded: the destructor then finishes the command on the
  // early return of a failed log lock and on an exception as well.
  struct End {
    ~End() { GCMD_END(); }
  } end;
  LogEntryGuard entries;
  if (!H_LOGLOCK()) return;
  H_LOG("<", Value(), "Executare comanda generala: " + shown);
  // Released before the run, so this lock on the log is not held for as long as the command takes.
  H_LOGUNLOCK();
  std::string status;
  GCMD_RUN("", status);
  // The command has already run here; a failed lock only drops the closing entry.
  if (H_LOGLOCK("R")) {
    H_LOG(">");
    H_LOGUNLOCK();
  }
}

Value X_READIEF10(const std::string& prefix, const std::string& suffix, bool separator) {
  const std::vector<GeneralCommand> commands = list_commands(prefix + xb::upper_name(suffix));
  std::vector<Value> items;
  std::size_t widest = 0;
  for (const GeneralCommand& c : commands) widest = std::max(widest, c.name.size());
  if (separator && !commands.empty()) {
    items.push_back(ui::H_NEWPCMD(Value(std::string(widest, static_cast<char>(kLine))),
                                  ui::native([](std::span<const Value>) { return Value(ui::H_BEEPKEY(false)); })));
  }
  for (const GeneralCommand& c : commands) {
    // Captured by value, because the block outlives `commands`, which is local to this call.
    const std::string code = c.code;
    items.push_back(ui::H_NEWPCMD(Value(c.name), ui::native([code](std::span<const Value>) {
                                    run_table_command(code);
                                    return Value(true);
                                  })));
  }
  return Value(xb::make_array(std::move(items)));
}

bool X_EXECIEF10(const std::string& prefix, const std::string& suffix) {
  const Value items = X_READIEF10(prefix, suffix, false);
  if (items.arr().items.empty()) {
    const int area = xb::table::work_areas().current_number();
    ui::H_MESERR("Nu exista operatii definite pentru " + slot_user_name(slot_of_area(area)), 0);
    return true;
  }
  ui::browse::X_F10("", items);
  return true;
}

bool X_VIEWCOL() {
  const xb::table::WorkArea* area = xb::table::work_areas().current();
  if (area == nullptr || !find_command("X_CAMP")) {
    ui::H_BEEPKEY(false);
    return true;
  }
  xb::Screen& s = xb::screen();
  const xb::ScreenImage saved = s.save(0, 0, s.max_row(), s.max_col());
  ui::CursorKeeper cursor;
  std::string status;
  GCMD_EXEC("X_CAMP", "", status);
  s.restore(0, 0, saved);
  return true;
}

void register_table_operation_functions(xb::Registry& r) {
  r.add("X_VIEWCOL", [](xb::Args&) { return Value(X_VIEWCOL()); });
  using xb::Args;
  r.add("X_READIEF10", [](Args& a) { return X_READIEF10(a.str(0), a.str(1), a.logical(2)); });
  r.add("X_EXECIEF10", [](Args& a) { return Value(X_EXECIEF10(a.str(0), a.str(1))); });
}

}  // namespace services
