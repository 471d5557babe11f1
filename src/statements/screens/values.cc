// The values window (RNDB_ALL) with its three layouts and its menu bar, F1
// on a value (HLPC), the entry OP_RNDB, and the names the values screens
// register.
#include "statements/screens/values.h"

#include <string>
#include <vector>

#include "formula/accounts/database.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_menu.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/records.h"
#include "framework/ui/text.h"
#include "framework/ui/window.h"
#include "statements/screens/record_screen.h"
#include "statements/screens/register.h"
#include "statements/screens/row_helps.h"
#include "statements/screens/table_window.h"
#include "statements/screens/values_layout.h"
#include "statement_tables/encodings.h"
#include "statement_tables/layout_cache.h"
#include "statement_tables/lookups.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace statements::screens {

namespace {

using xb::Value;

xb::table::WorkArea& rndb() { return xb::table::aliased_table("rndb"); }

// A field the table does not have reads as an empty text instead of failing, since field_index
// answers it with a negative number.
std::string field_text(xb::table::WorkArea& a, std::string_view name) {
  const int i = a.field_index(name);
  return i < 0 ? std::string() : a.get(i).str_or();
}

// The window's statement and layout; `again`: the bar and browse are run
// once more (the layout changed, or the rows did).
struct ValuesWindow {
  // Set once in RNDB_ALL through key_part, the function on_statement also puts CODS through, so
  // the two can be compared as plain strings.
  std::string code;  // padded to four
  char layout = 'C';
  bool again = false;
  // Still empty while the first set of columns is built, because browse_columns runs as an
  // argument of the call that creates the browse; code reached from browse_columns must not count
  // on it.
  Value browse;
};

// Whether the browse stands on a row of the window's statement.
bool on_statement(const std::string& code) {
  xb::table::WorkArea& a = rndb();
  // Past the end, in an empty table or on a deleted record that the settings hide there is no row
  // to act on, whatever CODS reads as.
  if (a.eof() || a.lastrec() == 0 || (xb::rt().settings.deleted && a.deleted())) return false;
  return key_part(field_text(a, "CODS")) == code;
}

Value native_block(std::function<Value(std::span<const Value>)> fn) { return ui::native(std::move(fn)); }

// The joined title of the current row's data-row description, "?" without.
std::string row_title() {
  xb::table::WorkArea& a = rndb();
  if (!VF_DRDB(drdb_key(field_text(a, "CODS"), field_text(a, "CODR"), kDataRow)).found) return "?";
  return current_row_title();
}

std::string row_attribute() {
  xb::table::WorkArea& a = rndb();
  // The look-up does two jobs: it tells whether the description exists and it leaves "drdb" on
  // that record, which is where CODA is then read. Reading CODA without it would give the
  // attribute of some other row.
  if (!VF_DRDB(drdb_key(field_text(a, "CODS"), field_text(a, "CODR"), kDataRow)).found) return "?";
  return field_text(xb::table::aliased_table("drdb"), "CODA");
}

// The predicate is source text, compiled here into a block with the parameters v and t, so it may
// name only those two and registered functions. An empty predicate passes an empty Value, and f1
// stays empty for a column without its own help.
Value fcolumn(const std::string& heading, Value value, const std::string& predicate, const Value& f1 = {}) {
  return ui::browse::H_NEWFCOLUMN(Value(heading), std::move(value), Value(""), Value(""),
                                  predicate.empty() ? Value() : xb::eval_text("{|v, t| " + predicate + "}"),
                                  Value(""), Value(), f1);
}

// Heading and text are both brought to the same width, so the column stays as wide as the layout
// computed it, whatever the length of a title.
Value title_column(int width) {
  return fcolumn(ui::H_PADC(Value("Titlu"), width),
                 native_block([width](std::span<const Value>) { return Value(ui::H_PADR(Value(row_title()), width)); }),
                 "H_FNAME(UPPER(v), t)");
}

// The heading's length is the column's width: the text of field C<n> is trimmed and right-aligned
// in it, so a heading of 12 characters gives 12 positions. The blocks capture code, field and
// width by value because they run long after this function has returned.
Value value_column(const std::string& code, int n, const std::string& heading) {
  const int width = static_cast<int>(heading.size());
  const std::string field = numbered_field("C", n);
  Value value = native_block([field, width](std::span<const Value>) {
    return Value(ui::H_PADL(Value(xb::trim(field_text(rndb(), field))), width));
  });
  Value f1 = native_block([code, n](std::span<const Value>) {
    // F1 off the statement's rows only beeps, as HLPC would otherwise take its statement and row
    // code from an unrelated record. The 0 passed to HLPC makes it find the governing title row by
    // itself.
    if (!on_statement(code)) return Value(ui::H_BEEPKEY());
    return Value(HLPC(n, 0));
  });
  return fcolumn(heading, std::move(value), "H_FDOT(UPPER(ALLTRIM(v)), t)", f1);
}

Value type_column(int n) {
  Value value = native_block([n](std::span<const Value>) {
    return Value(std::string(1, column_letter(field_text(rndb(), "TR"), n)));
  });
  Value f1 = native_block([](std::span<const Value>) { return Value(rows::value_result_type_help()); });
  return fcolumn("T", std::move(value), "H_FDOT(v, t)", f1);
}

// The browse columns of a layout.
Value browse_columns(const ValuesWindow& w) {
  const int max_col = xb::screen().max_col();
  std::vector<Value> columns;
  columns.push_back(column("", "CODS", "H_FDOT(v, t)", 1, "N", Value(), w.code));
  const Value rows_list = native_block([code = w.code](std::span<const Value>) {
    return ui::run_operation("HLP_DRDB", {Value(), Value(), Value(), Value(false), Value(code)});
  });
  columns.push_back(column("Rind", "CODR", "H_FDOT(v, t)", 0, "", rows_list));
  if (w.layout == 'T') {
    columns.push_back(title_column(values::title_width(max_col, false)));
  } else if (w.layout == 'A') {
    columns.push_back(fcolumn(" Atr.XML  ", native_block([](std::span<const Value>) {
                                return Value(ui::H_PADR(Value(row_attribute()), 10));
                              }),
                              "H_FDOT(v, t)"));
    columns.push_back(title_column(values::title_width(max_col, true)));
  } else {
    const xb::ArrayPtr rows = ensure_layout(w.code);
    // Without a cached layout an empty array stands in: the headings come out empty, no value
    // column is chosen, and with a last screen column of 79 there is just a title column of 79 - 6
    // - 1 = 72.
    const auto headings = values::browse_headings(rows ? *rows : xb::Array());
    const values::ValueColumns chosen = values::choose_value_columns(headings, max_col);
    if (chosen.title_width > 0) columns.push_back(title_column(chosen.title_width));
    for (int n : chosen.columns) {
      // Column numbers count from 1 and the headings from 0, hence n - 1. The one-letter type
      // column goes right after its value, and both read the same n.
      columns.push_back(value_column(w.code, n, headings[static_cast<std::size_t>(n - 1)]));
      columns.push_back(type_column(n));
    }
  }
  return Value(xb::make_array(std::move(columns)));
}

// The browse takes up on the statement's first row (after the rows changed).
void back_to_first_row(ValuesWindow& w) {
  xb::table::WorkArea& a = rndb();
  const int order = a.order();
  // The search by statement code needs order 1; the order in use is put back before the browse is
  // told the new record, so the browse goes on in the order it had.
  a.set_order(1);
  a.seek(Value(w.code), true);
  a.set_order(order);
  ui::browse::HF_REFRPOS(w.browse, a.recno());
}

// A bar action that changes the rows: run, then the window is built again.
Value rows_action(ValuesWindow& w, std::function<void()> fn) {
  // False ends the run of the bar and browse, and w.again tells RNDB_ALL to start another one;
  // either without the other would close the window or leave old columns standing. The reference
  // to w holds because w lives in RNDB_ALL, around the whole loop.
  return action([&w, fn = std::move(fn)] {
    fn();
    back_to_first_row(w);
    w.again = true;
    return false;
  });
}

// An item acting on the highlighted row: nothing on an empty browse.
Value on_row(ValuesWindow& w, std::function<bool()> fn) {
  // Off the statement's rows the answer is true, which keeps the window open and does nothing;
  // otherwise the function's own answer decides.
  return action([&w, fn = std::move(fn)] { return on_statement(w.code) ? fn() : true; });
}

// The layout items with the current one marked by chr(16).
void mark_layout(const Value& commands, int current) {
  // A registered X_MARCPDOPT does the marking; the loop below is for when there is none. It
  // overwrites the first character of each text, which is why the items start with blanks: with
  // current 2, "  Coloane" becomes chr(16) + " Coloane" and the others keep a blank there. An
  // empty text is passed over, having no first character.
  if (xb::rt().registry->find("X_MARCPDOPT")) {
    xb::call("X_MARCPDOPT", {commands, Value(current)});
    return;
  }
  for (std::size_t i = 1; i <= commands.arr().size(); ++i) {
    Value& text = commands.arr().items[i - 1].arr().items[0];
    std::string t = text.str_or();
    if (t.empty()) continue;
    t[0] = static_cast<int>(i) == current ? static_cast<char>(16) : ' ';
    text = Value(t);
  }
}

// In the order of the pull-down's items, because position and letter are turned into each other by
// index: layout 'C' is item 2. A new layout needs its place in both lists.
constexpr char kLayouts[] = {'T', 'C', 'A'};

// "Fereastra ": the layouts' pull-down under the bar's first command.
bool choose_layout(ValuesWindow& w) {
  const Value bar = ui::active_window();
  xb::ArrayPtr commands = xb::make_array();
  for (const char* text : {"  Titlu", "  Coloane", "  Atr.XML"}) commands->items.push_back(ui::H_NEWPCMD(Value(text)));
  int current = 1;
  for (int i = 0; i < 3; ++i) {
    if (kLayouts[i] == w.layout) current = i + 1;
  }
  mark_layout(Value(commands), current);
  int top = 3;
  int left = 0;
  if (ui::Window b(bar); b.valid() && b.kind() == 'b') {
    top = b.bottom() + 2 + (b.with_shadow_room(xb::screen().max_col()) ? 1 : 0);
    left = std::max(0, static_cast<int>(ui::element(b.data_at(1), 1).num_or(1)) - 1);
  }
  // Shared with the pull-down: it goes in holding the current item and is read after the popup
  // closes to learn the chosen one, so the array must be the same object.
  const Value state(xb::make_array({Value(current)}));
  const Value p = ui::H_NEWPULLDOWN("", Value(top), Value(left), Value(), Value(), Value(), Value(), Value(commands),
                                    state);
  ui::H_SETEXITKEY(p, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Revenire cu selectie",
                                   ui::returning(Value(true))));
  if (!ui::H_POPUPWINDOW(p).logical_or(false)) return true;
  const int chosen = static_cast<int>(state.arr().at1(1).num_or(0));
  // A position outside 1 to 3 is caught before it indexes kLayouts. Choosing the layout already
  // shown also answers true, so the browse is not rebuilt for nothing.
  if (chosen < 1 || chosen > 3 || kLayouts[chosen - 1] == w.layout) return true;
  w.layout = kLayouts[chosen - 1];
  w.again = true;
  return false;
}

Value bar_commands(ValuesWindow& w) {
  auto pcmd = [](const char* text, Value act) { return ui::H_NEWPCMD(Value(text), std::move(act)); };
  // The arguments are copied into a vector because the array behind an initializer_list is gone by
  // the time the menu item is chosen. The switch passes on two arguments at most, so an operation
  // with a third needs its own case.
  auto run = [](const char* name, std::initializer_list<Value> args) {
    std::vector<Value> kept(args);
    return [name, kept] {
      switch (kept.size()) {
        case 0: ui::run_operation(name); break;
        case 1: ui::run_operation(name, {kept[0]}); break;
        default: ui::run_operation(name, {kept[0], kept[1]}); break;
      }
    };
  };
  // The first three items go through on_row and need a highlighted row of the statement. The two
  // calculations work without one; they move the browse to the first row but answer true and leave
  // w.again alone, so the window stays open with its columns as they are.
  const Value recalculation = Value(xb::make_array(
      {pcmd("Vizualizare ", on_row(w, [] { return RNDB_VIEW(); })),
       pcmd("Modificare ", on_row(w, [] { return RNDB_EDIT(""); })),
       pcmd("Modificare in ciclu", on_row(w, [] { return RNDB_EDIT("C"); })),
       pcmd("-------------------", action([] { return true; })),
       pcmd("Calcul ", action([&w, f = run("RNDB_RECALCUL", {Value("C")})] {
              f();
              back_to_first_row(w);
              return true;
            })),
       pcmd("Recalcul ", action([&w, f = run("RNDB_RECALCUL", {Value("R")})] {
              f();
              back_to_first_row(w);
              return true;
            }))}));
  const Value lists = Value(xb::make_array(
      {pcmd("Situatie", action([f = run("RNDB_PRINT", {Value(false)})] {
              f();
              return true;
            })),
       pcmd("Situatie detaliata", action([f = run("RNDB_PRINT", {Value(true)})] {
              f();
              return true;
            })),
       pcmd("Lista de erori", action([] {
              // LSTERR is read when the item is chosen, not when the menu is built, so the list
              // follows what the last operation put there.
              ui::run_operation("COREXTR_LIST", {xb::rt().vars.get("LSTERR")});
              return true;
            }))}));
  return Value(xb::make_array({
      ui::H_NEWBCMD(Value("Fereastra "), action([&w] { return choose_layout(w); })),
      ui::H_NEWBCMD(Value("Golire "), rows_action(w, run("RNDB_GOLIRE", {}))),
      ui::H_NEWBCMD(Value("Extragere "), rows_action(w, run("RNDB_EXTRAGERE", {}))),
      ui::H_NEWBCMD(Value("Operatii "), recalculation),
      ui::H_NEWBCMD(Value("Verificare "), action([] {
                      ui::run_operation("COREL_VERIF");
                      return true;
                    })),
      ui::H_NEWBCMD(Value("Listare "), lists),
      ui::H_NEWBCMD(Value("Esc-revenire"), ui::returning(Value(false))),
  }));
}

}  // namespace

// Takes the statement from the current record of "sitb", builds browse and bar around one
// ValuesWindow, then runs them until a pass ends without w.again. The actions of the bar hold
// references to that ValuesWindow, so it must live as long as the loop.
bool RNDB_ALL() {
  xb::table::WorkArea& sitb = xb::table::aliased_table("sitb");
  ValuesWindow w;
  w.code = key_part(field_text(sitb, "COD"));
  const std::string title = xb::trim(w.code) + "-" + xb::trim(field_text(sitb, "DENUM"));
  ensure_layout(w.code);
  const xb::Screen& s = xb::screen();
  w.browse = ui::browse::H_NEWFILEWINDOW("", Value(6), Value(0), Value(s.max_row() - 1), Value(s.max_col()), Value(""),
                                         Value(), browse_columns(w),
                                         ui::make_record({Value("rndb"), Value(1), Value(1), Value(1)}));
  const Value bar = ui::H_NEWMENUBAR("", Value(), Value(), Value(), Value(), Value(title), Value(), bar_commands(w),
                                     Value(xb::make_array({Value(3), Value(1)})));
  ui::H_SETEXITKEY(bar, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire", ui::returning(Value(false))));
  ui::H_SETEXITKEY(w.browse,
                   ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire", ui::returning(Value(false))));
  xb::PrivateFrame frame;
  // The row screens find the browse through this private variable: with it RNDB_VIEW and RNDB_EDIT
  // step as the browse does, without it they skip through the table. The frame drops it when the
  // window is left.
  frame.declare("X_WFILE", w.browse);
  for (;;) {
    // Keys typed ahead are dropped, so a key pressed during a long extraction does not act on the
    // rebuilt window.
    xb::keyboard().clear();
    // Cleared before each pass, otherwise one change of layout would keep the loop going after
    // Esc.
    w.again = false;
    ui::browse::H_FILEMENU(w.browse, bar, Value());
    if (!w.again) break;
    // Only the columns are replaced; the browse itself is kept, and with it the exit keys and the
    // handle held in X_WFILE and w.browse.
    ui::Window(w.browse).put(ui::Window::kItems, browse_columns(w));
  }
  return true;
}

bool HLPC(int column, int title_position) {
  xb::table::WorkArea& a = rndb();
  const std::string statement = field_text(a, "CODS");
  const xb::ArrayPtr rows = ensure_layout(statement);
  if (!rows) return true;
  // A position of 0 or less asks for the title row that governs the current row. If there is none,
  // or a given position lies beyond the cached rows, the help ends quietly.
  if (title_position <= 0) title_position = governing_title_row(*rows, field_text(a, "CODR"));
  if (title_position <= 0 || static_cast<std::size_t>(title_position) > rows->size()) return true;
  const LayoutRow title(rows->at1(static_cast<std::size_t>(title_position)));
  const std::string period = xb::rtrim(LayoutTitleColumn(title.column(column)).period());
  xb::ArrayPtr missing = xb::make_array();
  // Only tables not yet open are handed to TableUse, so closing it at the end does not take away
  // those the caller had open.
  for (const char* alias : {"grsd", "grsi"}) {
    if (xb::table::work_areas().find(alias) == nullptr) missing->items.emplace_back(alias);
  }
  services::TableUse use;
  if (!missing->items.empty() && !use.open(Value(missing))) {
    use.close();
    return true;
  }
  std::string path;
  if (formula::accounts::OPEN_FDB(period, true, &path, statement.substr(0, 1))) {
    // Opening can succeed with no database current, and that case gets the message. When OPEN_FDB
    // itself answers false, nothing more is shown here.
    if (formula::accounts::current_database() != nullptr) {
      ui::run_operation("HLP_CONT", {Value(3), Value(2), Value(21), Value(path)});
    } else {
      ui::H_MESERR("Perioada " + period + " nu are baza de date asociata !", 0.0);
    }
  }
  // Runs whether or not the opening succeeded, and before the tables are given back.
  formula::accounts::close_databases();
  use.close();
  return true;
}

bool OP_RNDB(const Value& operation) {
  EntryOperations ops;
  ops.view = [] { RNDB_VIEW(); };
  ops.edit = [] { RNDB_EDIT(""); };
  ops.remove = [] { RNDB_DELETE(); };
  // An added row is deliberately not offered by this entry: the operation exists and does nothing.
  ops.add = [](const std::string&) {};
  ops.window = [](const std::string&) { RNDB_ALL(); };
  return run_entry({"rndb", "sitb", "drdb"}, operation, Value(), ops);
}

void register_value_functions(xb::Registry& r) {
  r.add("OP_RNDB", [](xb::Args& a) { return Value(OP_RNDB(a[0])); });
  r.add("RNDB_ALL", [](xb::Args&) { return Value(RNDB_ALL()); });
  r.add("RNDB_VIEW", [](xb::Args&) { return Value(RNDB_VIEW()); });
  r.add("RNDB_EDIT", [](xb::Args& a) { return Value(RNDB_EDIT(a.str(0))); });
  r.add("RNDB_DELETE", [](xb::Args&) { return Value(RNDB_DELETE()); });
  r.add("HLPC", [](xb::Args& a) {
    return Value(HLPC(static_cast<int>(a.integer(0)), static_cast<int>(a.integer(1))));
  });
  r.add("RNDB_PERIOADA", [](xb::Args& a) {
    // Arguments 1 to 5 are outputs: success fills name, start, end and directory and leaves the
    // error alone, failure sets only the error. The caller has to test the returned logical before
    // using them.
    const CellPeriod p = RNDB_PERIOADA(a[0]);
    if (p.ok) {
      a.set(1, Value(p.name));
      a.set(2, p.start);
      a.set(3, p.end);
      a.set(4, Value(p.directory));
    } else {
      a.set(5, Value(p.error));
    }
    return Value(p.ok);
  });
}

}  // namespace statements::screens
