/*
 * Runs the screens that view, edit, add, copy, delete and list the rows of statements, from a
 * statement's browse or from a table window of their own. A record operation opens the tables with
 * RowTables, then builds a RowScreen, whose variables the form works on. Data goes from the table
 * to a RowBuffer, to the variables, and after the form back to a buffer for writing. Saving also
 * gets the parent and, where an earlier row was read, its counter. The row position has to be kept
 * before the tables are closed. One key table, row_keys, serves the function keys, the F10 menu
 * and the help texts.
 */
#include "statements/screens/print_lists.h"
#include "statements/screens/rows.h"

#include <memory>

#include "framework/services/access.h"
#include "framework/services/blanks.h"
#include "framework/services/table_access.h"
#include "framework/services/update_counter.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_menu.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/browse/filters.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/window.h"
#include "statements/screens/record_screen.h"
#include "statements/screens/row_form.h"
#include "statements/screens/table_window.h"
#include "statement_tables/pick_lists.h"
#include "statement_tables/layouts.h"
#include "statement_tables/lookups.h"
#include "statement_tables/saving.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace statements::screens {

namespace {

using rows::RowBuffer;
using services::SaveResult;
using xb::Value;

constexpr const char* kTables[] = {"drdb", "rndb", "sitb", "grsd"};

// The result of find is used as it is, so drdb has to be open whenever this is called.
xb::table::WorkArea& drdb() { return *xb::table::work_areas().find("drdb"); }

// The variables of a statement screen need not exist here, as the rows can also be opened without
// one; a missing variable gives `otherwise`.
Value var_or(std::string_view name, Value otherwise = {}) {
  return xb::rt().vars.exists(name) ? xb::rt().vars.get(name) : otherwise;
}

// Inside a statement screen: SITB_ACT true.
bool in_statement() { return var_or("SITB_ACT").logical_or(false); }
std::string statement_of_screen() { return var_or("SITB_COD").str_or(); }

// The tables a row screen needs, opened for its life (what was open is
// put back).
class RowTables {
 public:
  RowTables() {
    xb::ArrayPtr aliases = xb::make_array();
    for (const char* a : kTables) aliases->items.emplace_back(a);
    ok_ = use_.open(Value(aliases));
    // drdb becomes the selected area only after a successful open; on failure the selection is
    // left alone and the callers return at once.
    if (ok_) xb::table::work_areas().select(xb::table::work_areas().number_of("drdb"));
  }
  // Early returns do not call close(); they leave the tables to the destruction of use_.
  ~RowTables() = default;
  RowTables(const RowTables&) = delete;
  RowTables& operator=(const RowTables&) = delete;
  bool ok() const { return ok_; }
  // The row reached stays current when the tables are put back.
  void keep_row() { keep_position(use_, "drdb"); }
  // keep_row has to come before this call, since the position is handed over when the tables are
  // put back.
  void close() { use_.close(); }

 private:
  services::TableUse use_;
  bool ok_ = false;
};

// The buffer of a row screen: the record screen's part (X_OPER, access
// test) and the row's own variables, with the parent statement's name and
// counter kept apart from a statement screen's header buffer.
struct RowScreen {
  explicit RowScreen(std::string_view operation) : record("drdb", operation) {
    rows::declare_row_variables(frame);
    frame.declare("SITB_DENUM", Value(""));
    frame.declare("SITB_NB_UPD", Value(0));
  }
  bool allowed() const { return record.allowed(); }

  // The statement's name and counter into SITB_DENUM and SITB_NB_UPD.
  void look_up_statement(const std::string& code) {
    rows::DrdbPlace keep;
    const Lookup s = VF_SITB(key_part(code));
    // A statement that is not found clears the name, so the name of a previously shown row cannot
    // stay on the screen.
    xb::rt().vars.assign("SITB_DENUM", Value(s.found ? s.name : std::string()));
    xb::rt().vars.assign("SITB_NB_UPD", Value(s.counter));
  }
  Parent parent() const {
    // Read from the variables at the moment of the call. In an add this takes the statement code
    // as it stands after the form, so the call belongs after the form and not before it.
    return {services::trim(xb::rt().vars.get("DRDB_CODS").str_or()), static_cast<int>(xb::rt().vars.get("SITB_NB_UPD").num_or(0))};
  }

  // The stable read of the current row; a data row takes its title row's
  // columns and flag.
  RowBuffer read() {
    RowBuffer row;
    // The function replaces the whole buffer, so a repeated read leaves nothing of an earlier one
    // behind.
    services::read_stable([&row] { row = rows::read_row(); });
    // This has to precede to_variables; otherwise the form would show a data row without the
    // columns of its title row.
    if (!row.is_title()) rows::take_title_columns(row);
    rows::to_variables(row);
    look_up_statement(row.statement);
    return row;
  }

  // Declared before `frame`, so it is built first and destroyed last: the row's own variables
  // disappear before the record screen's part does.
  screens::RecordScreen record;
  xb::PrivateFrame frame;
};

// Outside a statement screen a live current row is enough. Inside one it must also belong to that
// statement: if statement 0010 has no rows and the table stands on a row of 0020, the browse
// counts as empty.
bool browse_empty() {
  xb::table::WorkArea& a = drdb();
  if (a.eof() || a.deleted()) return true;
  if (!in_statement()) return false;
  const int i = a.field_index("CODS");
  return key_part(a.get(i).str_or()) != key_part(statement_of_screen());
}

// The browse repainted at once on the current row, so a function key typed
// right after the action works on it.
void move_browse(const Value& browse) {
  // Without a browse the callers pass NIL, and there is nothing to repaint.
  if (!ui::browse::is_browse(browse)) return;
  ui::browse::HF_REFRPOS(browse, drdb().recno(), true);
}

// Under the statement lock: a data row still has its title row.
services::SaveSteps data_row_checks(const RowBuffer& row) {
  services::SaveSteps more;
  if (row.is_title()) return more;
  // Statement and row code are captured by value because the check runs later, during the save.
  // The title row may have gone while the form was open, so it is looked up again at that point.
  more.checks = [statement = row.statement, code = row.row] {
    rows::DrdbPlace keep;
    if (SR_TDRDB(statement, code)) return true;
    ui::H_MESERR("Nu are rind de tip titlu !", 0.0);
    return false;
  };
  return more;
}

constexpr const char* kGoverned = "Rind titlu cu rinduri de date subordonate. STERGERE ABANDONATA !";

// Reads the statement's rows afresh on each call for a title row, which lets DRDB_DELETE repeat
// the test at saving time. A data row gives false without that read.
bool governs(const RowBuffer& row) {
  return row.is_title() && rows::governs_data_rows(rows::statement_rows(row.statement), row.row);
}

Value rows_browse_var() { return var_or("X_WFILE"); }

}  // namespace

// ---------------------------------------------------------------------------
// Row screens.

bool DRDB_VIEW(const Value& browse) {
  // The return value does not tell success: this and the other row operations also return true
  // when the tables do not open or access is refused.
  RowTables tables;
  if (!tables.ok()) return true;
  RowScreen screen("V");
  if (!screen.allowed()) return true;
  // Held outside the function below so that the form outlives the call that returns its window;
  // the next page replaces it.
  std::unique_ptr<rows::RowForm> form;
  view_pages(
      [&] {
        // Each page reads the current row into the variables before its form is built, since the
        // form takes its contents from them.
        screen.read();
        form = std::make_unique<rows::RowForm>(rows::RowFormSetup{'V', true, false, {}});
        ui::H_BEGWINDOW(form->window());
        return form->window();
      },
      browse, [] {});
  move_browse(browse);
  tables.keep_row();
  tables.close();
  return true;
}

bool DRDB_EDIT(const Value& browse) {
  RowTables tables;
  if (!tables.ok()) return true;
  RowScreen screen("E");
  if (!screen.allowed()) return true;
  // Kept unchanged beside the edited row: its counter is the one passed to the save, and its key
  // tells the form which row is being edited.
  const RowBuffer read = screen.read();
  rows::RowForm form({'E', true, false, rows::row_key(read)});
  if (form.edit()) {
    RowBuffer row = rows::from_variables();
    const SaveResult r = save_record("drdb", read.counter, [&row] { rows::DRDB_WRITE(row); }, screen.parent(),
                                     data_row_checks(row));
    // After a save the variable moves on to the next counter, in step with the stored row; a
    // failed save leaves it as read.
    if (r == SaveResult::Saved) xb::rt().vars.assign("DRDB_NB_UPD", Value(services::next_counter(read.counter)));
  }
  // Done after an abandoned edit as well as after a save.
  move_browse(browse);
  tables.keep_row();
  tables.close();
  return true;
}

// `sub_operation` "o" copies the current row, "D" starts a blank data row and any other value a
// blank title row.
bool DRDB_ADD(std::string_view sub_operation, const Value& browse) {
  RowTables tables;
  if (!tables.ok()) return true;
  RowScreen screen("A");
  if (!screen.allowed()) return true;
  // Success is reported to this object only through added() below; the exits without that call
  // leave the add unreported.
  BrowsedAdd around("drdb", browse, true);
  const bool copy = sub_operation == "o";
  RowBuffer row;
  if (copy) {
    // Copying needs a source row, while the two blank adds also work in an empty browse.
    if (browse_empty()) {
      ui::H_BEEPKEY();
      return true;
    }
    row = screen.read();
    // The counter belongs to the source row, and the copy is a new record.
    row.counter = 0;
  } else {
    row = rows::blank_row(sub_operation == "D" ? kDataRow : kTitleRow);
    if (in_statement()) row.statement = statement_of_screen();
    rows::to_variables(row);
    screen.look_up_statement(row.statement);
  }
  // Needed for a copy: screen.read() has already put the source row's values into the variables,
  // before row.counter was reset.
  xb::rt().vars.assign("DRDB_NB_UPD", Value(0));
  // View, edit and delete pass true in this place. An add does so inside a statement screen or
  // when a title row is copied; a blank add or a copied data row outside a statement screen passes
  // false.
  const bool fixed = in_statement() || (copy && row.is_title());
  rows::RowForm form({'A', fixed, copy, {}});
  if (form.edit()) {
    RowBuffer typed = rows::from_variables();
    typed.counter = 0;
    const SaveResult r = add_record("drdb", rows::row_key(typed), [&typed] { rows::DRDB_WRITE(typed); },
                                    screen.parent(), false, data_row_checks(typed));
    // Only a saved row becomes the one to stay on. After Esc or a refused save, keep_row is
    // skipped and closing does not carry this position over.
    if (r == SaveResult::Saved) {
      around.added();
      tables.keep_row();
    }
  }
  tables.close();
  return true;
}

bool DRDB_DELETE(const Value& browse) {
  RowTables tables;
  if (!tables.ok()) return true;
  RowScreen screen("D");
  if (!screen.allowed()) return true;
  const RowBuffer row = screen.read();
  rows::RowForm form({'D', true, false, {}});
  ui::H_BEGWINDOW(form.window());
  bool confirmed = false;
  // Both refusals come before the question, so the user is not asked to confirm a delete that
  // cannot go ahead. `keep`, declared in the second condition, lives to the end of the whole
  // chain, the confirmation included.
  if (governs(row)) {
    ui::H_MESERR(kGoverned, 0.0);
  } else if (rows::DrdbPlace keep; VF_RNDB(rndb_key(row.statement, row.row)).found) {
    ui::H_MESERR("Rind de definitie referit din situatia extrasa !", 0.0);
  } else {
    confirmed = confirm_delete();
  }
  ui::H_ENDWINDOW(form.window());
  if (confirmed) {
    services::SaveSteps more;
    if (row.is_title()) {
      // The same rule is tested again as part of the delete, because a data row may have been
      // added below this title while the question was open.
      more.checks = [row] {
        if (!governs(row)) return true;
        ui::H_MESERR(kGoverned, 0.0);
        return false;
      };
    }
    // Noted before the delete, so that the search for the neighbouring row starts from a known
    // place.
    const std::uint32_t recno = drdb().recno();
    if (delete_record("drdb", row.counter, screen.parent(), more) == SaveResult::Saved) {
      xb::table::WorkArea& a = drdb();
      // Returns to the deleted record and steps to the row after it; when the last row was deleted
      // this reaches the end, and one step back lands on the row before it.
      a.go_to(recno);
      a.skip(1);
      if (a.eof()) a.skip(-1);
    }
  }
  move_browse(browse);
  tables.keep_row();
  tables.close();
  return true;
}

bool DRDB_PRINT(const Value& browse) {
  // No RowScreen is built for a listing, so X_OPER is made private and set here, ahead of the
  // access test; it is gone again on return.
  xb::PrivateFrame frame{"X_OPER"};
  xb::rt().vars.assign("X_OPER", Value("P"));
  RowTables tables;
  if (!tables.ok()) return true;
  if (services::X_ACCESTEST("P")) ui::run_operation("X_LIST", {rows_list().value(), Value(), Value(), browse});
  tables.close();
  return true;
}

// ---------------------------------------------------------------------------
// The rows browse of the statement screen and its keys.

namespace {

// One operation on rows, as offered both by a function key and by the F10 menu.
struct RowKeyDef {
  // Must have the form "Alt X": operations_menu takes the fifth character as the shortcut letter,
  // and row_key_help compares the whole name.
  const char* name;
  int code;
  const char* help;
  const char* item;     // the F10 item in an edit
  // False for the two blank adds, the only operations that make sense while the browse has no
  // rows.
  bool needs_row;
  std::function<bool()> action;
};

const std::vector<RowKeyDef>& row_keys() {
  // The table is built once, so the actions ask for the browse when they run and do not store it;
  // X_WFILE may hold another window by then. Its static life also keeps pointers and references to
  // its entries valid.
  static const std::vector<RowKeyDef> keys = {
      {"Alt V", xb::key::alt('V'), "Alt V      - Vizualizare rind", "Vizualizare            Alt V", true,
       [] { return DRDB_VIEW(rows_browse_var()); }},
      {"Alt M", xb::key::alt('M'), "Alt M      - Modificare rind", "Modificare             Alt M", true,
       [] { return DRDB_EDIT(rows_browse_var()); }},
      {"Alt T", xb::key::alt('T'), "Alt T      - Adaugare rind titlu", "Adaugare rind titlu    Alt T", false,
       [] { return DRDB_ADD(" ", rows_browse_var()); }},
      {"Alt A", xb::key::alt('A'), "Alt A     - Adaugare rind date", "Adaugare rind date     Alt A", false,
       [] { return DRDB_ADD("D", rows_browse_var()); }},
      {"Alt C", xb::key::alt('C'), "Alt C     - Adaugare prin copiere", "Adaugare prin copiere  Alt C", true,
       [] { return DRDB_ADD("o", rows_browse_var()); }},
      {"Alt S", xb::key::alt('S'), "Alt S      - Stergere rind", "Stergere rind          Alt S", true,
       [] { return DRDB_DELETE(rows_browse_var()); }},
  };
  return keys;
}

// Runs a key's action, or signals when it needs a row and there is none.
bool run_key(const RowKeyDef& k) {
  if (k.needs_row && browse_empty()) {
    ui::H_BEEPKEY();
    return false;
  }
  return k.action();
}

// The F10 pull-down of the statement screen's rows.
bool operations_menu(bool view) {
  xb::ArrayPtr commands = xb::make_array();
  std::vector<const RowKeyDef*> chosen;
  for (const RowKeyDef& k : row_keys()) {
    if (view && k.code != xb::key::alt('V')) continue;
    chosen.push_back(&k);
    // The fifth character of the name in lower case: "Alt V" gives 'V' (86), which becomes 118.
    const int letter = k.name[4] - 'A' + 'a';
    commands->items.push_back(
        ui::H_NEWPCMD(Value(view ? std::string("Vizualizare  Alt V") : std::string(k.item)), Value(), Value(), Value(letter)));
  }
  const StatementTable* table = statement_table("drdb");
  std::string user(table->user_name);
  for (char& c : user) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const Value state(xb::make_array({Value(1)}));
  const Value w = ui::H_NEWPULLDOWN("", Value(4), Value(), Value(), Value(), Value("Operatii/" + user), Value(),
                                    Value(commands), state);
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Revenire cu selectie",
                                   ui::native([](std::span<const Value>) { return Value(true); })));
  if (!ui::H_POPUPWINDOW(w).logical_or(false)) return false;
  const int i = static_cast<int>(state.arr().at1(1).num_or(0));
  // Guards the index below when the window returns no usable line.
  if (i < 1 || i > static_cast<int>(chosen.size())) return false;
  return run_key(*chosen[static_cast<std::size_t>(i - 1)]);
}

Value title_column_value() {
  return ui::native([](std::span<const Value>) {
    // Cut and then padded to exactly 50 characters, so titles of different lengths fill the column
    // evenly.
    std::string t = current_row_title().substr(0, 50);
    t.resize(50, ' ');
    return Value(t);
  });
}

Value type_column_value() {
  return ui::native([](std::span<const Value>) {
    xb::table::WorkArea& a = drdb();
    const std::string tip = a.get(a.field_index("TIP")).str_or();
    // An empty type counts as a title row, like a blank one. The three texts are all five
    // characters long, as wide as the " Tip " heading.
    return Value(tip == " " || tip.empty() ? "Titlu" : tip == "D" ? "Date " : "?    ");
  });
}

// 22 + 5 + 23 = 50 characters, the width title_column_value produces; the two have to change
// together.
Value title_heading() { return Value(std::string(22, ' ') + "Titlu" + std::string(23, ' ')); }


}  // namespace

// An unknown key gives an empty view. The views returned point to string literals, so they stay
// valid for the whole run.
std::string_view row_key_help(std::string_view key) {
  for (const RowKeyDef& k : row_keys()) {
    if (key == k.name) return k.help;
  }
  return {};
}

// Builds the rows browse of the statement screen and does not run it; the window is returned to
// the caller and published in X_WFILE.
Value DRDB_WFILE() {
  const std::string code = key_part(statement_of_screen());
  const Value key = column("Sit.", "CODS", "H_FDOT(v, t)", 1, "N");
  // Ties the browse to the statement on the screen. The code is taken once, when the window is
  // built, so another statement needs a new window.
  ui::browse::FColumn(key).set_filter_text(code);
  const Value columns(xb::make_array(
      {key, column("Rind", "CODR", ""),
       ui::browse::H_NEWFCOLUMN(title_heading(), title_column_value(), Value(""), Value(""), Value(), Value(""),
                                Value(), Value()),
       ui::browse::H_NEWFCOLUMN(Value(" Tip "), type_column_value(), Value(""), Value(""), Value(), Value(""),
                                Value(), Value())}));
  const xb::Screen& s = xb::screen();
  const Value state(xb::make_array({Value("drdb"), Value(2), Value(1), Value(1)}));
  const Value w = ui::browse::H_NEWFILEWINDOW("", Value(10), Value(0), Value(s.max_row() - 1), Value(s.max_col()),
                                              Value(""), Value(), columns, state);
  // Enter, Tab and Shift Tab close the browse with true and Esc with false, so the result alone
  // separates only Esc from the others.
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Revenire", ui::returning(Value(true))));
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire", ui::returning(Value(false))));
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kTab), "Tab        - Salt la antet situatie", ui::returning(Value(true))));
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kShiftTab), "Shift Tab  - Salt la antet situatie",
                                   ui::returning(Value(true))));
  const std::string op = var_or("X_OPER").str_or();
  const bool view = op == "V";
  for (const RowKeyDef& k : row_keys()) {
    // While viewing, only Alt V is attached, which keeps the keys that change rows out of reach;
    // operations_menu applies the same condition.
    if (view && k.code != xb::key::alt('V')) continue;
    // Capturing `k` by reference is possible because it refers to an entry of the static key
    // table, which outlives the window.
    ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(k.code), k.help, ui::native([&k](std::span<const Value>) {
                                       return Value(run_key(k));
                                     })));
  }
  ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(xb::key::f_key(10)), "F10        - Meniu de operatii",
                                   ui::native([view](std::span<const Value>) { return Value(operations_menu(view)); })));
  // The key actions find their browse through this variable. It is assigned only where it has been
  // declared; elsewhere rows_browse_var gives NIL and no repaint follows.
  if (xb::rt().vars.exists("X_WFILE")) xb::rt().vars.assign("X_WFILE", w);
  return w;
}

// ---------------------------------------------------------------------------
// The row-descriptions window of the main menu.

namespace {

// Only the pointer is captured, so `sub` must outlive the menu; the callers pass string literals.
Value add_action(const char* sub) {
  return action([sub] { return DRDB_ADD(sub, rows_browse_var()); });
}

}  // namespace

bool DRDB_ALL() {
  // The list of statements is attached to the statement column and opens only when that function
  // is called.
  const Value statements_list = ui::native([](std::span<const Value>) {
    return Value(HLP_SITB(Value(), Value(), Value(), Value(false)));
  });
  TableWindow w;
  w.alias = "drdb";
  w.title = "Descriere rinduri";
  w.columns = Value(xb::make_array(
      {column("Sit.", "CODS", "H_FDOT(v, t)", 1, "", statements_list), column("Rind", "CODR", "H_FDOT(v, t)"),
       column(" Atr.XML  ", "CODA", "H_FDOT(v, t)"),
       ui::browse::H_NEWFCOLUMN(title_heading(), title_column_value(), Value(""), Value(""),
                                xb::eval_text("{|v, t| H_FNAME(UPPER(v), t)}"), Value(""), Value(), Value()),
       ui::browse::H_NEWFCOLUMN(Value(" Tip "), type_column_value(), Value(""), Value(""),
                                xb::eval_text("{|v, t| H_FDOT(v, t)}"), Value(""), Value(), Value())}));
  // Twelve characters, the same length as the texts of the other items in the menu.
  const std::string separator(12, static_cast<char>(0xC4));
  // Copying goes through on_record, like the commands that work on an existing row; the two blank
  // adds use add_action and ask for no row. Choosing the separator only beeps.
  const Value add_items(xb::make_array(
      {ui::H_NEWPCMD(Value("Rind titlu  "), add_action(" ")), ui::H_NEWPCMD(Value("Rind date   "), add_action("D")),
       ui::H_NEWPCMD(Value(separator), action([] { return ui::H_BEEPKEY(); })),
       ui::H_NEWPCMD(Value("Prin copiere"), on_record([] { return DRDB_ADD("o", rows_browse_var()); }))}));
  w.commands = Value(xb::make_array(
      {ui::H_NEWBCMD(Value("Vizualizare "), on_record([] { return DRDB_VIEW(rows_browse_var()); })),
       ui::H_NEWBCMD(Value("Modificare "), on_record([] { return DRDB_EDIT(rows_browse_var()); })),
       ui::H_NEWBCMD(Value("Adaugare "), add_items),
       ui::H_NEWBCMD(Value("Stergere "), on_record([] { return DRDB_DELETE(rows_browse_var()); })),
       ui::H_NEWBCMD(Value("Listare selectiva "), on_record([] { return DRDB_PRINT(rows_browse_var()); })),
       ui::H_NEWBCMD(Value("Esc-revenire "), ui::returning(Value(false)))}));
  run_table_window(w);
  return true;
}

// ---------------------------------------------------------------------------
// The entry.

bool OP_DRDB(const Value& operation, const Value& sub_operation) {
  // Held around the whole operation; the screen functions called below open their own set inside
  // this one.
  RowTables tables;
  if (!tables.ok()) return true;
  if (!services::X_ACCESTEST()) {
    tables.close();
    return true;
  }
  const std::string op = operation.str_or();
  const Value browse = rows_browse_var();
  if (op == "V") {
    DRDB_VIEW(browse);
  } else if (op == "A") {
    // Without a sub-operation a blank is passed, which DRDB_ADD takes as a title row.
    DRDB_ADD(sub_operation.str_or(" "), browse);
  } else if (op == "E") {
    DRDB_EDIT(browse);
  } else if (op == "D") {
    DRDB_DELETE(browse);
  } else {
    // An operation that is empty or not one of the four letters opens the full table window.
    DRDB_ALL();
  }
  // View, add and delete may end on another row than they began on, and that row is handed on. An
  // edit and the table window do not pass their position on from here.
  if (op == "V" || op == "A" || op == "D") tables.keep_row();
  tables.close();
  return true;
}

// Makes the operations callable by name from the runtime. Apart from OP_DRDB, which looks the
// browse up itself, the screen functions get it from X_WFILE and not as an argument; DRDB_ADD
// without an argument adds a title row.
void register_row_functions(xb::Registry& r) {
  r.add("OP_DRDB", [](xb::Args& a) { return Value(OP_DRDB(a[0], a[1])); });
  r.add("DRDB_WFILE", [](xb::Args&) { return DRDB_WFILE(); });
  r.add("DRDB_ALL", [](xb::Args&) { return Value(DRDB_ALL()); });
  r.add("DRDB_VIEW", [](xb::Args&) { return Value(DRDB_VIEW(rows_browse_var())); });
  r.add("DRDB_EDIT", [](xb::Args&) { return Value(DRDB_EDIT(rows_browse_var())); });
  r.add("DRDB_ADD", [](xb::Args& a) { return Value(DRDB_ADD(a.str(0, " "), rows_browse_var())); });
  r.add("DRDB_DELETE", [](xb::Args&) { return Value(DRDB_DELETE(rows_browse_var())); });
  r.add("DRDB_PRINT", [](xb::Args&) { return Value(DRDB_PRINT(rows_browse_var())); });
}

}  // namespace statements::screens
