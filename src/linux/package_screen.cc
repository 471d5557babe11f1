/*
 * Runs the import/export screen, with the package's statements in the left panel and the
 * database's in the right. OP_IMPEXP gets the package from the dialog, keeps both statement tables
 * open and publishes its PackageScreen through current_package_screen, where the key actions find
 * the package and the panels. Copying and deleting open the remaining tables for the operation
 * only, then reposition a panel. Reorganising cannot run under live panels, so its key sets a flag
 * and ends them; the loop in OP_IMPEXP does the work and starts them again.
 */
#include "linux/package_screen.h"

#include <optional>

#include "framework/services/access.h"
#include "framework/services/station.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/guards.h"
#include "framework/ui/keys.h"
#include "framework/ui/message_window.h"
#include "framework/ui/messages.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/question.h"
#include "framework/ui/text.h"
#include "framework/ui/window.h"
#include "linux/package_dialog.h"
#include "linux/package_entries.h"
#include "linux/package_files.h"
#include "linux/transfer.h"
#include "statements/screens/record_screen.h"
#include "statements/screens/table_window.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace utility {

namespace {

using xb::Value;

constexpr int kTitleWidth = 37;
constexpr const char* kNewCodeVar = "X_CODNOU";

// The state that the key actions share. left is the package's panel and right the database's;
// reorganise_requested is how reorganise tells OP_IMPEXP why the panels ended.
struct PackageScreen {
  PackageChoice package;
  Value left, right;
  bool reorganise_requested = false;
};

// Returns a reference to the pointer, so OP_IMPEXP can set it and later restore it. It is null
// while no screen runs, which the actions check before using it. Each thread has its own.
PackageScreen*& current_package_screen() {
  static thread_local PackageScreen* screen = nullptr;
  return screen;
}

xb::table::WorkArea* area(const char* alias) { return xb::table::work_areas().find(alias); }

// The first live record of a panel's table (0 when there is none); the
// table is left on it.
std::uint32_t first_live_record(const char* alias) {
  xb::table::WorkArea* t = area(alias);
  if (!t) return 0;
  // When no record is live, the loop leaves the table at its end, and current_code then gives an
  // empty code.
  for (t->go_top(); !t->eof(); t->skip(1)) {
    if (!t->deleted()) return t->recno();
  }
  return 0;
}

std::string current_code(const char* alias) {
  xb::table::WorkArea* t = area(alias);
  // Empty also for a record marked deleted, so a statement just deleted cannot be copied or
  // deleted a second time. Callers take an empty code to mean there is nothing to work on.
  if (!t || t->eof() || t->deleted()) return {};
  return xb::trim(t->get(t->field_index("COD")).str_or());
}

std::string current_text(const char* alias, const char* field) {
  xb::table::WorkArea* t = area(alias);
  if (!t || t->eof()) return {};
  // A field missing from the table gives empty text. Unlike current_code, this does not turn away
  // a deleted record.
  const int i = t->field_index(field);
  return i < 0 ? std::string() : xb::trim(t->get(i).str_or());
}

// The panels' Enter opens their operations; while a question on the bottom
// row waits for its Enter (a panel's function keys still run meanwhile),
// the panels' Enter is put aside.
class PanelEnterAside {
 public:
  PanelEnterAside() {
    if (PackageScreen* s = current_package_screen()) {
      for (const Value* w : {&s->left, &s->right}) {
        // keys refers to the window's own key array, so removing an entry here takes effect in the
        // panel itself.
        const Value keys = ui::Window(*w).func_keys();
        const ui::Key enter = ui::find_key(keys, xb::key::kEnter);
        if (!enter.valid()) continue;
        // The array is kept together with the key, because the destructor must return each Enter
        // to the panel it came from. It goes back at the end of the array, not in its old place.
        aside_.emplace_back(keys, enter.value());
        ui::remove_key(keys, xb::key::kEnter);
      }
    }
  }
  ~PanelEnterAside() {
    for (auto& [keys, key] : aside_) keys.arr().items.push_back(key);
  }
  PanelEnterAside(const PanelEnterAside&) = delete;
  PanelEnterAside& operator=(const PanelEnterAside&) = delete;

 private:
  std::vector<std::pair<Value, Value>> aside_;
};

// The answer goes in as the default letter and comes out as the user's. Callers test the result as
// well as the letter, since leaving the question must not count as the default "D".
bool ask_in_panel(const std::string& question, std::string& answer) {
  PanelEnterAside aside;
  return ui::H_MESQRY(question, "DN", answer);
}

// GETSITCODE and VALCODE: the new code, or nothing for Esc.
std::optional<std::string> ask_new_code(bool import, const std::string& old_code, const std::string& name) {
  xb::PrivateFrame frame;
  // The old code is proposed as the new one, so accepting the form unchanged copies under the same
  // code.
  frame.declare(kNewCodeVar, Value(xb::padded(old_code, 4)));
  statements::screens::FormItems f;
  f.say(1, 2, "Denumire:  " + name.substr(0, 44));
  f.say(3, 2, "Cod vechi: " + old_code);
  f.say(5, 2, "Cod nou:   ");
  f.field(5, 13, statements::screens::variable_block(kNewCodeVar), kNewCodeVar, "@!", ui::form::kValid, [import] {
    const std::string code = xb::trim(xb::rt().vars.get(kNewCodeVar).str_or());
    if (code.empty()) return std::string("Schimbati codul nou !");
    xb::table::WorkArea* target = area(import ? "sitb" : "psit");
    // The code is looked up on the receiving side: the database for an import, the package for an
    // export. A free code is accepted without a question.
    if (!target || !statement_exists(*target, code)) return std::string();
    std::string answer = "D";
    const char* question = import ? "Situatie existenta in BD. Suprascrieti ? [D/N]: "
                                  : "Situatie existenta in pachet. Suprascrieti ? [D/N]: ";
    // The empty string accepts the field. "N" and leaving the question both end in the message
    // below, which keeps the user on the field to type another code.
    if (ask_in_panel(question, answer) && answer == "D") return std::string();
    return std::string("Schimbati codul nou !");
  });
  const Value form = f.window(import ? "Import din pachet in BD" : "Export din BD in pachet", 7, 10, 16, 69);
  if (!ui::H_POPUPWINDOW(form).logical_or(false)) return std::nullopt;
  // The variable is read while frame still exists; it goes out of scope with this function.
  return xb::trim(xb::rt().vars.get(kNewCodeVar).str_or());
}

// A panel stands on a record and shows it now, whether it runs or not.
void repaint_panel(const Value& browse, std::uint32_t recno) {
  ui::browse::HF_REFRPOS(browse, recno, false);
  ui::browse::complete_repaint(browse);
}

// PACK_COPY (import) and BD_COPY (export) of the highlighted statement.
bool copy_statement(bool import) {
  PackageScreen* s = current_package_screen();
  const char* alias = import ? "psit" : "sitb";
  const std::string old_code = current_code(alias);
  if (!s || old_code.empty()) return true;
  const std::optional<std::string> new_code = ask_new_code(import, old_code, current_text(alias, "DENUM"));
  if (!new_code) return true;
  ui::BottomRowKeeper bottom_row;
  ui::H_MESHLP("Asteptati !");
  // "psit" and "sitb" are left out because OP_IMPEXP holds them open for the whole life of the
  // screen.
  services::TableUse use;
  if (!use.open(Value(xb::make_array({Value("grsd"), Value("drdb"), Value("corb"), Value("pgrs"), Value("pdrd"),
                                      Value("pcor")})),
                "E")) {
    return true;
  }
  // The order follows kPackageParts (groups, statements, rows, correlations); delete_from_package
  // indexes a StatementSide by the same positions.
  const StatementSide package{area("pgrs"), area("psit"), area("pdrd"), area("pcor")};
  const StatementSide database{area("grsd"), area("sitb"), area("drdb"), area("corb")};
  const std::optional<std::string> refused = transfer_statement(
      {import ? TransferDirection::import_to_database : TransferDirection::export_to_package, s->package.name,
       old_code, *new_code},
      package, database);
  use.close();
  if (refused) {
    ui::H_MESERR(*refused, 0);
    return true;
  }
  // The other panel stands on the new statement.
  xb::table::WorkArea* target = area(import ? "sitb" : "psit");
  if (!target) return true;
  // An import adds to the database, shown on the right, and an export to the package on the left.
  // The source panel is not moved.
  if (const std::optional<std::uint32_t> added = statement_record(*target, *new_code)) {
    target->go_to(*added);
    repaint_panel(import ? s->right : s->left, *added);
  }
  return true;
}

std::vector<std::string> view_lines(const char* alias) {
  std::vector<std::string> lines = {"Cod situatie: " + current_text(alias, "COD"),
                                    "Denumire:     " + current_text(alias, "DENUM")};
  xb::table::WorkArea* t = area(alias);
  // The export variants line appears only for a table that has the VEXP field.
  if (t && t->field_index("VEXP") >= 0) lines.push_back("Variante de export:  " + current_text(alias, "VEXP"));
  lines.push_back("Unitate de masura:   " + current_text(alias, "UM_DEN"));
  lines.push_back("Factor de conversie: " + current_text(alias, "UM_FCT"));
  return lines;
}

// The view (and the window of the delete): PgUp and PgDn page through the
// panel's table, any other key ends.
bool view_statement(const char* alias, const char* title) {
  xb::table::WorkArea* t = area(alias);
  if (!t || t->eof()) return true;
  // The window is built anew in each round, because its lines are a copy of the record on which
  // the table stood.
  for (;;) {
    xb::ArrayPtr lines = xb::make_array();
    for (const std::string& l : view_lines(alias)) lines->items.emplace_back(l);
    ui::BottomRowKeeper bottom_row;
    ui::H_MESHLP("PgDn,PgUp - pagina urmatoare/precedenta, ESC - revenire");
    ui::H_POPUPWINDOW(ui::H_NEWMESSAGE("", Value(7), Value(1), Value(17), Value(78), Value(title), Value("HELP"),
                                       Value(lines)));
    // The popup has ended by now, and the key that ended it decides between another page and
    // leaving.
    const int key = xb::keyboard().last_key();
    if (key != xb::key::kPgDn && key != xb::key::kPgUp) return true;
    // This moves the panel's own table, not a copy of its position. A step past either end is
    // brought back to the last or first record, so the next round has a record to show.
    t->skip(key == xb::key::kPgDn ? 1 : -1);
    if (t->eof()) t->go_bottom();
    if (t->bof()) t->go_top();
  }
}

bool delete_statement() {
  PackageScreen* s = current_package_screen();
  const std::string code = current_code("psit");
  if (!s || code.empty()) return true;
  std::string answer = "D";
  // The default is "D", so Enter alone confirms; "N" or leaving the question changes nothing.
  if (!ask_in_panel("Stergeti ? [D/N]: ", answer) || answer != "D") return true;
  ui::BottomRowKeeper bottom_row;
  ui::H_MESHLP("Asteptati !");
  services::TableUse use;
  // The statements table is missing from this list because the screen already has it open;
  // area("psit") below relies on that.
  if (!use.open(Value(xb::make_array({Value("pgrs"), Value("pdrd"), Value("pcor")})), "E")) return true;
  const StatementSide package{area("pgrs"), area("psit"), area("pdrd"), area("pcor")};
  const std::optional<std::string> damaged = delete_from_package(package, s->package.name, code);
  use.close();
  if (damaged) ui::H_MESERR(*damaged, 0);
  // The highlighted record may now be deleted, so the panel goes to the first live one, or to 0
  // when the package has no statements left. This also happens after a refusal.
  repaint_panel(s->left, first_live_record("psit"));
  return true;
}

// Alt R: the package files are replaced while no panel runs. The request
// ends the panels (an Esc typed ahead); the screen reorganises and runs them
// again.
bool reorganise() {
  PackageScreen* s = current_package_screen();
  // A package without live statements is not reorganised. The search also moves the table to its
  // first live record.
  if (!s || first_live_record("psit") == 0) return true;
  s->reorganise_requested = true;
  // Keys already typed are dropped, so that the Esc put in next is the first one the panels read.
  // Esc is their exit key.
  xb::keyboard().clear();
  xb::keyboard().put(xb::key::kEsc);
  return true;
}

void run_reorganise(PackageScreen& s) {
  const std::string name = s.package.name;
  xb::ArrayPtr lines = xb::make_array({Value("Nume pachet:  " + name)});
  for (char part : kPackageParts) lines->items.emplace_back("Reorganizare: " + package_file_name(name, part));
  ui::BegunWindow shown(ui::H_NEWMESSAGE("", Value(6), Value(20), Value(16), Value(59), Value("Reorganizare pachet"),
                                         Value("HELP"), Value(lines)));
  // The statements file is replaced: the panel's table is closed meanwhile
  // and opened again in its place.
  xb::table::WorkAreas& w = xb::table::work_areas();
  // reorganise_package needs the four files closed. The other three are open only during a copy or
  // a delete, so "psit" is the one left to close.
  w.close(w.number_of("psit"));
  const std::optional<std::string> failed = reorganise_package(s.package.dir, name, services::H_STATID());
  // Opened again after a failure too, since the panel is about to run on this alias. The error is
  // shown only afterwards.
  services::H_USEALIAS(Value("psit"), nullptr, "E");
  if (failed) ui::H_MESERR(*failed, 0);
  first_live_record("psit");
}

// Wraps a plain function as a block for keys and menu commands. The arguments the window passes
// are ignored.
Value key_action(std::function<bool()> fn) {
  return ui::native([fn](std::span<const Value>) { return Value(fn()); });
}

// The operations pull-down of a panel.
bool operations(bool left) {
  const char* alias = left ? "psit" : "sitb";
  xb::ArrayPtr items = xb::make_array();
  // Without a live statement under the highlight the menu stays empty, and the items.empty() test
  // below then returns before an item is looked up.
  if (!current_code(alias).empty()) {
    // left doubles as the import flag: copying from the package's panel is an import, copying from
    // the database's an export.
    items->items.push_back(ui::H_NEWPCMD(Value("Copiere       Alt-C"), key_action([left] { return copy_statement(left); })));
    items->items.push_back(ui::H_NEWPCMD(Value("Vizualizare   Alt-V"), key_action([alias] {
                                           return view_statement(alias, "Vizualizare situatie");
                                         })));
    if (left) {
      items->items.push_back(ui::H_NEWPCMD(Value("Stergere      Alt-S"), key_action(delete_statement)));
      items->items.push_back(ui::H_NEWPCMD(Value("Reorganizare  Alt-R"), key_action(reorganise)));
    }
  }
  const Value menu = ui::H_NEWPULLDOWN("", Value(9), Value(left ? 12 : 44), Value(), Value(), Value("     Operatii      "),
                                       Value(), Value(items), Value(xb::make_array({Value(1)})));
  ui::H_SETEXITKEY(menu, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter     - Executare operatie", ui::returning(Value(true))));
  const Value chosen = ui::H_POPUPWINDOW(menu);
  if (!chosen.is_logical() || !chosen.logical() || items->items.empty()) return true;
  // Element 1 of the menu's state is the position of the chosen command, counted from 1 and
  // started at 1 above.
  const int n = static_cast<int>(ui::Window(menu).state_at(1).num_or(1));
  const Value action = ui::PCmd(ui::element(Value(items), static_cast<std::size_t>(n))).action();
  // The command runs after the menu's popup has returned, so the Esc that reorganise types ahead
  // is left for the panels and does not go to the menu.
  if (action.is_block()) xb::eval(action, {});
  return true;
}

// Builds one panel over an open alias. order is 0 for the package, whose files have no index and
// are read in record order, and 1 for the database table.
Value panel(const char* alias, int left, int right, const std::string& title, int order) {
  // On a screen of 80 columns max_col() is 79, and the name column below gets (79 + 1 + 1 - 17) /
  // 2 = 32 characters.
  xb::Screen& s = xb::screen();
  // The name column: as much of DENUM as half the screen holds.
  const int name_width = (s.max_col() + 1 + 1 - 17) / 2;
  // Filters: the code begins with, the name contains the text as typed. F1:
  // the code and name helps; on the database's codes the group pick list,
  // whose group code filters the statements by group.
  const bool package_codes = std::string(alias) == "psit";
  // The block is compiled from text, so HLP_GRSD1 is found by its registered name;
  // register_package_help_functions must have run before this.
  const Value code_help = xb::eval_text(package_codes ? "{|c| H_HCODE()}" : "{|c| HLP_GRSD1(, , , .F.)}");
  Value columns(xb::make_array(
      {statements::screens::column("Sit.", "COD", "H_FDOT(v, t)", order, "", code_help),
       statements::screens::column(xb::padded("Denumire", static_cast<std::size_t>(name_width)),
                                   "LEFT(DENUM, " + std::to_string(name_width) + ")", "H_FNAME(v, t)", 0, "",
                                   xb::eval_text("{|c| H_HNAME()}"))}));
  const Value browse = ui::browse::H_NEWFILEWINDOW("", Value(5), Value(left), Value(s.max_row() - 3), Value(right),
                                                   Value(title), Value(), columns,
                                                   ui::make_record({Value(alias), Value(1), Value(1), Value(order)}));
  // Tells the key actions which side they serve. Deleting and reorganising exist for the package
  // only, so the database's panel does not get Alt-S or Alt-R.
  const bool package_side = std::string(alias) == "psit";
  auto add = [&browse](int code, const char* help, Value action) {
    ui::H_SETFUNCKEY(browse, ui::H_NEWKEY(Value(code), help, action));
  };
  add(xb::key::f_key(10), "F10        - Meniu", key_action([package_side] { return operations(package_side); }));
  // Enter opens the same menu as F10. PanelEnterAside finds this entry by its key code and takes
  // it out while a question waits.
  add(xb::key::kEnter, "", key_action([package_side] { return operations(package_side); }));
  add(xb::key::alt('C'), "ALT-C      - Copiere", key_action([package_side] { return copy_statement(package_side); }));
  add(xb::key::alt('V'), "ALT-V      - Vizualizare",
      key_action([alias] { return view_statement(alias, "Vizualizare situatie"); }));
  if (package_side) {
    add(xb::key::alt('S'), "ALT-S      - Stergere", key_action(delete_statement));
    add(xb::key::alt('R'), "ALT-R      - Reorganizare", key_action(reorganise));
  }
  ui::H_SETEXITKEY(browse, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire", ui::returning(Value(false))));
  return browse;
}

}  // namespace

std::string database_panel_title(const std::string& data_dir) {
  // A longer path keeps its last 18 characters after "...", which makes 21. With the 16 characters
  // of "Situatii in BD: " the title is then exactly kTitleWidth, 37. A path of 30 characters loses
  // its first 12.
  const std::string shown = data_dir.size() > 21 ? "..." + data_dir.substr(data_dir.size() - 18) : data_dir;
  return ui::H_PADC(Value("Situatii in BD: " + shown), kTitleWidth);
}

bool OP_IMPEXP(const std::string& data_dir) {
  if (!services::X_ACCESTEST("IEDESCR")) return true;
  const std::optional<PackageChoice> choice = package_dialog();
  if (!choice) return true;
  services::TableUse use;
  // This has to follow the dialog, which registers "psit" over the chosen package's file.
  if (!use.open(Value(xb::make_array({Value("psit"), Value("sitb")})), "E")) return true;
  xb::Screen& s = xb::screen();
  // With 80 columns half is 40: the left panel spans columns 1 to 39 and the right one 41 to 78.
  const int half = (s.max_col() + 1) / 2;
  PackageScreen screen{*choice, Value(), Value()};
  screen.left = panel("psit", 1, half - 1, "Situatii in pachetul: " + choice->name, 0);
  screen.right = panel("sitb", half + 1, s.max_col() - 1, database_panel_title(data_dir), 1);
  // The earlier pointer is kept and put back at the end, so a screen started from within another
  // does not lose the outer one's state.
  PackageScreen* const previous = current_package_screen();
  current_package_screen() = &screen;
  const bool package_empty = first_live_record("psit") == 0;
  const bool database_empty = first_live_record("sitb") == 0;
  // The two searches above moved the tables, so both are sent back to the top before the panels
  // start.
  area("psit")->go_top();
  area("sitb")->go_top();
  // The background from row 1, its title on that row centred over the width
  // less 5 (the bar of the main menu keeps row 0).
  const Value background = ui::H_NEWSCREEN("", Value(1), Value(s.max_row() - 1), Value(), Value(), Value());
  {
    ui::Window bg(background);
    // The window's own paint block is kept and called first by the replacement, so the title lands
    // on top of the background. Inside the block, screen is the terminal and hides the
    // PackageScreen of that name.
    const Value paint = bg.at(ui::Window::kCreate2);
    bg.put(ui::Window::kCreate2, ui::native([paint](std::span<const Value> args) {
      if (paint.is_block()) xb::eval(paint, args);
      xb::Screen& screen = xb::screen();
      screen.put(1, 0, ui::H_PADC(Value("Import/export descriere situatii"), screen.max_col() + 1 - 5), screen.attr());
      return Value();
    }));
  }
  try {
    // The panels start on the database side only when the package is empty and the database is
    // not, as exporting is then the only copy possible. Otherwise they start on the package.
    int start = package_empty && !database_empty ? 2 : 1;
    for (;;) {
      // Cleared before each run; a flag left over from the last round would make a plain Esc
      // reorganise again and keep the loop going.
      screen.reorganise_requested = false;
      ui::H_MULTIWINDOW(Value(xb::make_array({screen.left, screen.right})), background, Value(start));
      if (!screen.reorganise_requested) break;
      run_reorganise(screen);
      // The rewritten file holds its records in another order, and deleted ones are gone, so the
      // panel's old record number no longer fits and is set afresh.
      ui::browse::HF_REFRPOS(screen.left, first_live_record("psit"), true);
      start = 1;
    }
  } catch (...) {
    // screen is a local object, so the shared pointer must be restored on this path as well, or it
    // would outlive what it points to.
    current_package_screen() = previous;
    throw;
  }
  current_package_screen() = previous;
  use.close();
  return true;
}

}  // namespace utility
