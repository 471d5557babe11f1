/*
 * Takes the program from its start to its exit code: declares its variables, prepares the screen
 * and the catalogs, and shows the main menu until a logical false ends it. MAIN holds the private
 * variables in its own frame and hands run_shell's code, or 1 after an error, to H_END. The order
 * inside run_shell matters: settle_engine_files and settle_access_modes fix which engine files and
 * catalogs can be used, and the menu is built afterwards from that state. Actions made by
 * operation() look their routine up when they fire.
 */
#include "statements/shell/main_menu.h"

#include <algorithm>

#include "framework/services/access.h"
#include "framework/services/app_records.h"
#include "framework/services/begin.h"
#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "framework/services/journal_recovery.h"
#include "framework/services/netuse.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/mouse.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/window.h"
#include "platform/workstation.h"
#include "statements/shell/info.h"
#include "statements/shell/program.h"
#include "statements/shell/routines.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace shell {

namespace {

using xb::Value;

constexpr const char* kProgramTables[] = {
    "FIL_SITB", "FIL_RNDB", "FIL_GRSD", "FIL_GRSI", "FIL_CORB", "FIL_DRDB", "FIL_BEXP", "FIL_BFIN", "FIL_CMPS", "FIL_CMPF",
    "FIL_TFL",  "FIL_DICT", "FIL_CSCH", "FIL_CF",   "FIL_FUNI", "FIL_STAT", "FIL_GCMD", "FIL_J_",   "FIL_D101", "FIL_BDD",
    "FIL_BDP",  "FIL_BDX",  "FIL_BSD",  "FIL_BSP",  "FIL_BSX",  "FIL_BSA",  "FIL_J_A",  "FIL_J_X"};

constexpr int kMouseEvents = 239;  // every mouse event but the release of the right button
constexpr unsigned char kLightShade = 0xB0;
constexpr unsigned char kLine = 0xC4;

}  // namespace

// Must run before run_shell, whose steps read these variables. The privates belong to the caller's
// frame and go with it, so the caller has to keep that frame until H_END is done.
void declare_program_state(xb::PrivateFrame& privates) {
  declare_identity(privates, varmolt_identity());
  for (const char* name : kProgramTables) privates.declare(name);
  privates.declare("XB_SIT", Value(""));
  privates.declare("XB_RIND", Value(""));
  privates.declare("XB_COL", Value(""));
  privates.declare("XB_ERROR", Value(0));
  xb::VariableStore& vars = xb::rt().vars;
  auto shared = [&](const std::string& name, Value v) {
    vars.declare_public(name, v);
    vars.assign(name, std::move(v));
  };
  shared("DATACURENTA", Value(""));
  shared("GRUPACURENTA", Value(""));
  shared("DATAAPPL", Value(xb::rt().clock().today()));
  shared("B_SITSTR", Value(xb::make_array()));
  shared("LSTERR", Value(0));
  shared("X_ACTCOR", Value(false));
  for (int i = 1; i <= 9; ++i) shared("X_" + std::to_string(i), Value());
  privates.declare("APELBAT", Value(false));
  // Each entry starts with the engine file's code, and X_INDEX is the 1-based place of the current
  // entry. "J_" is the one entry declared here; settle_engine_files keeps it or takes its code
  // away.
  privates.declare("X_FISIERE",
                   Value(xb::make_array({Value(xb::make_array({Value("J_"), Value(""), Value(""), Value(), Value(0)}))})));
  privates.declare("X_INDEX", Value(0));
  privates.declare("X_FIL", Value(0));
}

namespace {

// An action that runs a later module's operation and answers true.
Value operation(std::string name, std::vector<Value> args = {}) {
  return ui::native([name, args](std::span<const Value>) {
    // Looked up at each use, so a menu can be built before the routine is registered. Name and
    // args are captured by value because the action outlives this call.
    if (xb::rt().registry->find(name)) {
      xb::call(name, std::span<const Value>(args.data(), args.size()));
    } else {
      run_operation(name);
    }
    // True whatever the routine answered: a false here would reach run_menu_loop and end the
    // program.
    return Value(true);
  });
}

// Passes the function's own result on, unlike operation(); X_ESC needs this for its false to end
// the menu.
Value action_of(Value (*fn)()) {
  return ui::native([fn](std::span<const Value>) { return fn(); });
}

bool has_slot(std::string_view alias) { return services::slot_of(alias) != 0; }

// The engine's files of X_FISIERE.
xb::Value engine_files() { return xb::rt().vars.get("X_FISIERE"); }

// Trims trailing blanks alone, so "J_  " gives "J_"; an entry that is not an array gives an empty
// code.
std::string code_of(const Value& entry) {
  std::string code = entry.is_array() ? entry.arr().at1(1).str_or() : std::string();
  while (!code.empty() && code.back() == ' ') code.pop_back();
  return code;
}

// Works in place on the array shared with X_FISIERE. The entry itself stays, so the positions of
// the others, and X_INDEX with them, still hold.
void blank_code(const Value& entry) {
  if (entry.is_array() && entry.arr().size() >= 1) entry.arr().items[0] = Value("");
}

// Depends on settle_engine_files, which can take the code away, so the answer is final after that
// has run.
bool notes_engine_enabled() {
  const Value files = engine_files();
  if (!files.is_array()) return false;
  for (const Value& e : files.arr().items) {
    if (code_of(e.deref()) == "J_") return true;
  }
  return false;
}

}  // namespace

// Must precede settle_access_modes and the menu, both of which go by the codes left in X_FISIERE.
// False, on which run_shell gives up with 1, can come only from SAL_GETNAMEXFIS; a missing catalog
// or engine disables the files and still answers true.
bool settle_engine_files() {
  const Value files = engine_files();
  if (!files.is_array()) return true;
  xb::VariableStore& vars = xb::rt().vars;
  for (std::size_t i = 1; i <= files.arr().size(); ++i) {
    const Value& entry = files.arr().at1(i).deref();
    if (code_of(entry) != "J_") continue;
    vars.assign("X_INDEX", Value(static_cast<int>(i)));
    vars.assign("X_FIL", Value(services::slot_of("J_")));
    if (!has_slot("J_")) blank_code(entry);
  }
  const bool catalogs = has_slot("TFL") && has_slot("CMPS") && has_slot("CMPF") && has_slot("CF") && has_slot("FUNI");
  // The engine names its files from its catalogs; without the catalogs, or
  // without the engine in this build, its files stay disabled.
  if (!catalogs || !xb::rt().registry->find("SAL_GETNAMEXFIS")) {
    for (const Value& e : files.arr().items) blank_code(e.deref());
    return true;
  }
  return xb::call("SAL_GETNAMEXFIS", {Value("J_;")}).logical_or(false);
}

// Step 16: which catalogs this run may write.
void settle_access_modes(bool maintenance) {
  if (services::access_regime() == 'R') return;
  std::vector<int> slots;
  const Value files = engine_files();
  if (files.is_array()) {
    for (const Value& e : files.arr().items) {
      const std::string code = code_of(e.deref());
      if (!code.empty() && services::slot_of(code)) slots.push_back(services::slot_of(code));
    }
  }
  for (const char* alias : {"apl", "CMPS", "CMPF", "TFL", "CF", "FUNI"}) {
    if (const int s = services::slot_of(alias)) slots.push_back(s);
  }
  // Comes before the tests below, which read slot_mode for the slots handed over here.
  services::H_GETACCESMODE(slots);
  auto read_only = [](const char* alias) {
    const int s = services::slot_of(alias);
    return s && services::slot_mode(s) == "R";
  };
  auto make_read_only = [](std::initializer_list<const char*> aliases) {
    for (const char* alias : aliases) {
      if (const int s = services::slot_of(alias)) services::set_slot_mode(s, "R");
    }
  };
  // These catalogs change together: if CMPS alone is "R", CMPF and TFL become "R" too. Without
  // maintenance all three do, even when each could be written.
  if (read_only("CMPF") || read_only("CMPS") || read_only("TFL") || !maintenance) make_read_only({"CMPF", "CMPS", "TFL"});
  // The maintenance switch plays no part for this pair, but one read-only member still makes the
  // other read-only.
  if (read_only("FUNI") || read_only("CF")) make_read_only({"FUNI", "CF"});
}

void start_mouse() {
  ui::H_MSTART();
  if (ui::H_MPRESENT()) {
    xb::rt().settings.event_mask = kMouseEvents;
    xb::keyboard().set_mouse_visible(true);
  }
}

namespace {

Value pull_down(std::initializer_list<Value> commands) { return Value(xb::make_array(commands)); }

Value configuration_pull_down() {
  xb::ArrayPtr items = xb::make_array();
  if (has_slot("CF")) items->items.push_back(ui::H_NEWPCMD(Value("Constante"), operation("OP_CF")));
  if (has_slot("DICT")) items->items.push_back(ui::H_NEWPCMD(Value("Dictionar"), operation("OP_DICT")));
  items->items.push_back(
      ui::H_NEWPCMD(Value("Parametri"), operation("OP_XPARAM", {Value("E"), Value("S_PARAM"), Value("Parametri")})));
  if (notes_engine_enabled()) {
    // 9 is the length of "Constante", "Dictionar" and "Parametri", so the separator is at least as
    // wide as those entries. Choosing it answers true, which keeps the menu running.
    const int width = std::max(9, CALC_WIDTH("J_", 9));
    items->items.push_back(ui::H_NEWPCMD(Value(std::string(static_cast<std::size_t>(width), static_cast<char>(kLine))),
                                         ui::returning(Value(true))));
    // Works on the same array that is returned below, and comes after the separator so that the
    // engine's entries follow it.
    PULLDWNFISGEN(Value(items), "J_;");
  }
  return Value(items);
}

}  // namespace

Value run_chosen(const ui::Window& bar) { return ui::run_chosen_command(bar); }

void run_menu_loop(const Value& bar, bool clear_keyboard) {
  for (;;) {
    // Releases locks an operation left behind, so none is held while the user waits at the menu.
    xb::table::work_areas().unlock_all();
    if (clear_keyboard) xb::keyboard().clear();
    const Value answer = ui::H_POPUPWINDOW(bar);
    // False from the bar ends the loop. An answer that is not a logical, such as X_ESC's NIL,
    // shows the bar again with nothing run. True runs the chosen command, whose own false also
    // ends the loop.
    if (answer.is_logical() && !answer.logical()) break;
    if (!answer.is_logical()) continue;
    const Value result = run_chosen(ui::Window(bar));
    if (result.is_logical() && !result.logical()) break;
  }
}

namespace {

// Steps 4-18; the exit code of a start that fails.
int run_shell(const std::string& data_dir, const std::optional<std::string>& second) {
  write_start_line();
  remember_second_argument(second);
  services::H_BEGIN(data_dir, action_of(X_FIRSTSCREEN));
  xb::Screen& s = xb::screen();
  const Value background = ui::H_NEWSCREEN("", Value(1), Value(s.max_row() - 1), Value(), Value("BACKGROUND"),
                                           Value(xb::make_array({Value(std::string(1, static_cast<char>(kLightShade)))})));
  ui::H_CREATEWINDOW(background);
  if (!services::X_CITESTE()) return 1;
  const bool maintenance = X_OPTLOC(kMaintenanceCode);
  register_global_keys(maintenance);
  start_mouse();
  X_INFGEN();
  if (!services::X_ACCESTEST()) return 1;
  // Comes after the access test and before the menu, so a pending journal is dealt with before an
  // operation can be chosen.
  services::recover_pending_journal();
  // MAIN already turned this on; setting it again gives maintenance exclusive use whatever the
  // steps above left.
  if (maintenance) xb::rt().settings.exclusive = true;
  if (!settle_engine_files()) return 1;
  settle_access_modes(maintenance);

  run_menu_loop(main_menu_bar(), true);
  ui::H_DESTROYWINDOW(background);
  return 0;
}

}  // namespace

Value main_menu_commands() {
  xb::ArrayPtr bar = xb::make_array();
  bar->items.push_back(ui::H_NEWBCMD(Value(" Operatii curente "), operation("OP_GRSD", {Value("OP-CRT")})));
  bar->items.push_back(ui::H_NEWBCMD(
      Value(" Descriere situatii "),
      pull_down({ui::H_NEWPCMD(Value("Grupe de situatii"), operation("OP_GRSD")),
                 ui::H_NEWPCMD(Value("Situatii"), operation("OP_SITB", {Value("DEF")})),
                 ui::H_NEWPCMD(Value("Rinduri"), operation("OP_DRDB")),
                 ui::H_NEWPCMD(Value("Corelatii"), operation("OP_CORB"))})));
  if (has_slot("CSCH")) {
    bar->items.push_back(ui::H_NEWBCMD(Value(" Cataloage "),
                                       pull_down({ui::H_NEWPCMD(Value("Cursusri de schimb"), operation("OP_CSCH"))})));
  }
  bar->items.push_back(ui::H_NEWBCMD(Value(" Configurare "), configuration_pull_down()));
  // Its false passes through run_chosen and ends run_menu_loop without the question that Esc asks.
  bar->items.push_back(ui::H_NEWBCMD(Value(" Terminare "), ui::returning(Value(false))));
  return Value(bar);
}

Value main_menu_bar() {
  const Value bar = ui::H_NEWMENUBAR("", Value(), Value(), Value(), Value(),
                                     Value("Situatii si analize economico-financiare"), Value("MENU"),
                                     main_menu_commands(), Value(xb::make_array({Value(1), Value(1)})));
  // Enter closes the bar with true, and the loop then runs the chosen command; Esc hands over
  // X_ESC's answer, so " Nu " leads back to the menu.
  ui::H_SETEXITKEY(bar, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Selectare", ui::returning(Value(true))));
  ui::H_SETEXITKEY(bar, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Terminare program", action_of(X_ESC)));
  return bar;
}

// Global keys can fire while another window is open, hence the flags in X_GETINFO and XNOTITE.
// Ctrl F4 needs both the full program and maintenance.
void register_global_keys(bool maintenance) {
  using xb::key::ctrl_f_key;
  using xb::key::f_key;
  using xb::key::shift_f_key;
  auto add = [](int code, const char* help, Value action) { ui::H_SETGLOBALKEY(ui::H_NEWKEY(Value(code), help, action)); };
  // The utility edition has no column sums, column views or error list.
  const bool full_program = !xb::rt().state<platform::Edition>().linux_utility;
  if (full_program) {
    add(f_key(4), "F4         - Insumare coloana selectata", operation("H_SUMCOL"));
    add(shift_f_key(4), "Shift F4   - Afisare continut coloana", operation("H_CONTCOL"));
    if (maintenance) add(ctrl_f_key(4), "Ctrl  F4   - Vizualizare campuri", operation("X_VIEWCOL"));
  }
  add(f_key(7), "F7         - Informatii", ui::native([](std::span<const Value>) { return Value(X_GETINFO()); }));
  add(f_key(8), "F8         - Imprimare", operation("H_PRINT"));
  add(f_key(9), "F9         - Calculator", operation("H_CALCULATOR"));
  add(shift_f_key(9), "Shift F9   - Calendar  ", operation("H_CALENDAR", {Value(2), Value(53)}));
  if (full_program) {
    add(f_key(5), "F5         - Lista de erori", ui::native([](std::span<const Value>) {
          // Read when the key is pressed, so the list gets the LSTERR of that moment and not the 0
          // it started with.
          const Value kind = xb::rt().vars.get("LSTERR");
          if (xb::rt().registry->find("COREXTR_VIZ")) return xb::call("COREXTR_VIZ", {kind});
          return run_operation("COREXTR_VIZ");
        }));
  }
  add(ctrl_f_key(1), "Ctrl F1    - Notite", ui::native([](std::span<const Value>) { return Value(XNOTITE()); }));
}

void MAIN(const std::string& data_dir, const std::optional<std::string>& second) {
  xb::CallFrame frame("MAIN");
  xb::PrivateFrame privates;
  declare_program_state(privates);
  xb::Settings& settings = xb::rt().settings;
  settings.insert = false;
  settings.confirm = true;
  settings.exclusive = true;
  // Installed before run_shell, so it is in place for H_END even when the start fails.
  services::end_state().hooks.application_end = [](int) { X_END(); };
  int code = 0;
  // The handler turns an error into code 1, so H_END is reached after an error as well as after a
  // normal end.
  xb::protect([&] { code = run_shell(data_dir, second); }, [&](const Value&) { code = 1; });
  services::H_END(code);
}

}  // namespace shell
