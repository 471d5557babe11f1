/*
 * Builds the entry form for one row description over the DRDB_* variables and runs it until it is
 * accepted or abandoned. The constructor lays out the fields for the row's type and gives each its
 * starting status from the operation. While the form runs, the fields' blocks read the variables,
 * ask the rule functions for a message and answer through verdict; an empty message means
 * accepted. An accepted entry may change other fields: a key brings in the title row's columns, a
 * type sets width and decimals. All blocks share one RowFormFields by reference, so it must stay
 * at one address for as long as the window is used.
 */
#include "statements/screens/row_form.h"

#include <array>
#include <memory>

#include "framework/services/blanks.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/form.h"
#include "framework/ui/form/items.h"
#include "framework/ui/form/state.h"
#include "framework/ui/form/validators.h"
#include "framework/ui/keys.h"
#include "framework/ui/messages.h"
#include "framework/ui/records.h"
#include "framework/ui/window.h"
#include "statements/screens/record_screen.h"
#include "statements/screens/row_helps.h"
#include "statements/shell/routines.h"
#include "statement_tables/lookups.h"
#include "statement_tables/pick_lists.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/get.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace statements::rows {

namespace {

using services::rtrim;
using ui::form::GetCargo;
using xb::Value;

constexpr int kCtrlY = 537;
constexpr int kF2 = xb::key::f_key(2);

// ---------------------------------------------------------------------------
// Variables of the buffer.

Value var(std::string_view name) { return xb::rt().vars.get(name); }
void assign(std::string_view name, Value v) { xb::rt().vars.assign(name, std::move(v)); }
std::string text_of(std::string_view name) { return var(name).str_or(); }

// Refers into the array the variable itself holds, so assigning through it changes the variable.
// An n outside the array throws.
Value& row_element(std::string_view name, int n) {
  return var(name).arr().items.at(static_cast<std::size_t>(n - 1));
}
std::string element_text(std::string_view name, int n) { return row_element(name, n).str_or(); }
char element_char(std::string_view name, int n) {
  const std::string s = element_text(name, n);
  return s.empty() ? ' ' : s[0];
}
int element_number(std::string_view name, int n) { return static_cast<int>(row_element(name, n).num_or(0)); }


char prim_of(int n) {
  const std::string p = text_of("DRDB_PRIM");
  return column_letter(p, n);
}
// PRIM is one text with a letter per column, not an array, so changing a mark means rebuilding the
// text and assigning it again.
void set_prim(int n, char mark) { assign("DRDB_PRIM", Value(with_column_letter(text_of("DRDB_PRIM"), n, mark))); }

bool verdict(const std::string& message) { return ui::form::H_VALID(message.empty(), message); }

std::string field_text(xb::table::WorkArea& a, std::string_view name) {
  const int i = a.field_index(name);
  return i < 0 ? std::string() : a.get(i).str_or();
}

// ---------------------------------------------------------------------------
// The form's fields.

using GetPtr = xb::GetPtr;

}  // namespace

// State shared by the form's blocks. A field pointer stays null where the row's type or the number
// of shown columns gives it no place on the form.
struct RowFormFields {
  RowFormSetup setup;
  char type = kTitleRow;
  int shown = 0;  // columns with a line on the form
  // Period names of the current statement's group, renewed whenever a statement code is accepted;
  // the period check and its F1 list both read them.
  std::vector<std::string> periods;
  screens::FormItems form;
  Value name_say;  // "--> " + the statement's name
  GetPtr cods, codr, coda, fid;
  std::array<GetPtr, kTitleLines> titles{}, attributes{};
  std::array<GetPtr, kMaxColumns> cells{}, letters{}, types{}, widths{}, decimals{}, periods_of{};

  // True just while the window is being run by edit; it decides how statuses are changed and
  // whether fields are redrawn.
  bool running = false;
  bool data() const { return type == kDataRow; }
};

namespace {

using Fields = RowFormFields;

Value object(const GetPtr& g) { return Value(std::static_pointer_cast<xb::Object>(g)); }

void say(Fields& f, int row, int col, std::string text) { f.form.say(row, col, std::move(text)); }

GetPtr add_get(Fields& f, int row, int col, Value block, std::string name, std::string picture, int status) {
  return f.form.field(row, col, std::move(block), std::move(name), std::move(picture), status);
}

// While the form runs the change goes through the form's own routine; before and after that it is
// written straight into the field's cargo. A null field is passed over, so callers need not know
// which fields were built.
void row_set_status(Fields& f, const GetPtr& g, int status) {
  if (!g) return;
  if (f.running) {
    ui::form::H_SETGETSTATUS(object(g), Value(status), false, true);
  } else {
    GetCargo::of(*g).set_status(status);
  }
}

// Outside a run there is no form on the screen to draw on.
void redisplay(Fields& f, const GetPtr& g) {
  if (g && f.running) g->display();
}

void set_f1(const GetPtr& g, std::function<bool()> help) {
  GetCargo::of(*g).set_f1_block(
      ui::native([help = std::move(help)](std::span<const Value>) { return Value(help()); }));
}

// The check runs when the user leaves the field, and its answer decides whether the field may be
// left.
void set_valid(const GetPtr& g, std::function<bool()> check) {
  g->post_block = ui::native([check = std::move(check)](std::span<const Value>) { return Value(check()); });
}

void show_name(Fields& f) {
  if (!f.running) return;
  const ui::Window w(ui::active_window());
  // The item's position is relative to its window, so the active window's origin has to be passed
  // along.
  ui::form::show_say_item(f.name_say, static_cast<int>(w.num(ui::Window::kOriginRow)),
                          static_cast<int>(w.num(ui::Window::kOriginCol)));
}

// ---------------------------------------------------------------------------
// Data rows: the columns the title row makes active.

// Fills the columns by the flag (every column, shown or not) and gives the
// shown ones their states.
void apply_columns(Fields& f) {
  RowBuffer row = from_variables();
  const bool identical = text_of("DRDB_FID") == "D";
  fill_columns(row.data, row.active, identical);
  for (int n = 1; n <= kMaxColumns; ++n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    // Pads the formula back to the field's width so it can still be edited in full. The min keeps
    // the subtraction from going below zero when a formula is already wider.
    row_element("DRDB_C", n) = Value(row.data.formulas[i] + std::string(kCellWidth - std::min<std::size_t>(kCellWidth, row.data.formulas[i].size()), ' '));
    row_element("DRDB_TR", n) = Value(std::string(1, row.data.result_types[i]));
  }
  assign("DRDB_PRIM", Value(row.data.marks));
  // View and delete stop after the values are filled, so their fields keep the skipped status they
  // were built with.
  if (f.setup.op == 'V' || f.setup.op == 'D') return;
  for (int n = 1; n <= f.shown; ++n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    // With flag "D" column 1 alone is typed and the rest follow it. If the title row makes columns
    // 1 to 3 active, "D" opens column 1 and "N" opens all three.
    const bool open = row.active[i] && (!identical || n == 1);
    row_set_status(f, f.cells[i], open ? ui::form::kValid : ui::form::kSkipped);
    row_set_status(f, f.letters[i], open ? ui::form::kValid : ui::form::kSkipped);
    redisplay(f, f.cells[i]);
    redisplay(f, f.letters[i]);
  }
}

// Takes the title row's flag and active columns into the buffer; false
// when no title row governs the row.
bool take_title(Fields& f) {
  RowBuffer row = from_variables();
  const bool found = take_title_columns(row);
  assign("DRDB_FID", Value(std::string(1, row.identical)));
  // Shares the array of DRDB_ACOL, so replacing its items updates the variable without an assign.
  const Value acol = var("DRDB_ACOL");
  for (int n = 1; n <= kMaxColumns; ++n) {
    acol.arr().items[static_cast<std::size_t>(n - 1)] =
        Value(xb::make_array({Value(row.active[static_cast<std::size_t>(n - 1)]), Value()}));
  }
  redisplay(f, f.fid);
  return found;
}

// Whether another row has the buffer's key.
bool key_taken(const Fields& f) {
  const std::string key = drdb_key(text_of("DRDB_CODS"), text_of("DRDB_CODR"), f.type);
  // An edit that keeps its key would find its own record and report it as a duplicate, so it is
  // answered before the look-up.
  if (f.setup.op == 'E' && key == f.setup.own_key) return false;
  // Must be made before VF_DRDB, whose search may move "drdb" off the record being edited.
  DrdbPlace keep;
  return VF_DRDB(key).found;
}

std::string data_key_message(Fields& f) {
  // The title row comes first because it decides which columns exist. Without one, the columns are
  // all inactive and apply_columns closes them before the message is given.
  if (!take_title(f)) {
    apply_columns(f);
    return "Nu are rind de tip titlu !";
  }
  apply_columns(f);
  return key_taken(f) ? "Descriere rind EXISTENTA !" : "";
}

std::string title_key_message(const Fields& f) {
  if (key_taken(f)) return "Descriere rind EXISTENTA !";
  std::optional<std::string> old;
  // The key begins with the statement code, followed by the row code at the same width: a key
  // starting AB01R010 gives R010. On an add there is no old code to pass.
  if (f.setup.op == 'E') old = f.setup.own_key.substr(kCodeWidth, kCodeWidth);
  return title_code_message(statement_rows(text_of("DRDB_CODS")), text_of("DRDB_CODR"), old);
}

bool statement_valid(Fields& f) {
  const std::string code = text_of("DRDB_CODS");
  Lookup found;
  {
    DrdbPlace keep;
    found = VF_SITB(key_part(code));
  }
  // Assigned after a failed look-up too, so the name of the previous statement does not stay on
  // the form.
  assign("SITB_DENUM", Value(found.found ? found.name : std::string()));
  assign("SITB_NB_UPD", Value(found.counter));
  show_name(f);
  if (!found.found) return verdict("Situatie INEXISTENTA !");
  f.periods = group_periods(code);
  // The key can be judged here only for a data row with a code filled in. When the user is moving
  // on to the row code, the check is left to row_code_valid.
  if (!f.data() || rtrim(text_of("DRDB_CODR")).empty() || ui::form::is_next_get(f.codr)) return true;
  return verdict(data_key_message(f));
}

bool row_code_valid(Fields& f) {
  // Going back to the statement code is let through, since the key may be about to change. For a
  // data row, leaving that field then checks the key again.
  if (ui::form::is_next_get(f.cods)) return true;
  return verdict(f.data() ? data_key_message(f) : title_key_message(f));
}

// ---------------------------------------------------------------------------
// Data-row columns.

bool formula_valid(Fields& f, int n) {
  const FormulaCheck check = check_formula(element_text("DRDB_C", n));
  // The mark is stored before the result type is judged, because the allowed types depend on it. A
  // rejected formula puts the mark back to kPrimary.
  set_prim(n, check.message.empty() ? check.mark : kPrimary);
  if (!check.message.empty()) return verdict(check.message);
  std::string message;
  // Moving from a formula to its own result type puts off that check, so the user can still
  // correct the letter; leaving for any other field judges both.
  if (!ui::form::is_next_get(f.letters[static_cast<std::size_t>(n - 1)])) {
    message = result_type_message(element_char("DRDB_TR", n), prim_of(n));
  }
  // With flag "D" a change in column 1 has to be carried into the other active columns.
  if (message.empty() && n == 1 && text_of("DRDB_FID") == "D") apply_columns(f);
  return verdict(message);
}

bool result_type_valid(Fields& f, int n) {
  // The counterpart of the exception in formula_valid: stepping back to the same column's formula
  // is allowed even while the two do not agree.
  if (ui::form::is_next_get(f.cells[static_cast<std::size_t>(n - 1)])) return true;
  const std::string message = result_type_message(element_char("DRDB_TR", n), prim_of(n));
  if (message.empty() && n == 1 && text_of("DRDB_FID") == "D") apply_columns(f);
  return verdict(message);
}

// F2: column 1's formula into the formula field of columns 2 to 15.
bool take_first_formula(Fields& f) {
  const xb::Get* g = ui::form::active_get();
  // Starts at 2, so pressing F2 in column 1, or outside the formula fields, falls through to the
  // beep.
  for (int n = 2; n <= f.shown; ++n) {
    if (g != nullptr && g == f.cells[static_cast<std::size_t>(n - 1)].get()) {
      xb::Keyboard& k = xb::keyboard();
      // The keys are queued rather than the variable set, so the field receives the formula as if
      // typed and its own check still runs. Ctrl-Y goes in first to act before the text arrives.
      k.put(kCtrlY);
      k.put_text(rtrim(element_text("DRDB_C", 1)));
      return true;
    }
  }
  ui::H_BEEPKEY();
  return false;
}

// ---------------------------------------------------------------------------
// Title-row columns.

void type_states(Fields& f, int n) {
  const std::size_t i = static_cast<std::size_t>(n - 1);
  const char type = element_char("DRDB_TP", n);
  int width = element_number("DRDB_LG", n), decimals = element_number("DRDB_LZ", n);
  // May change both numbers to suit the type, so they are written back before the fields are
  // redrawn.
  fix_width_decimals(type, width, decimals);
  row_element("DRDB_LG", n) = Value::number(width, 0, 2);
  row_element("DRDB_LZ", n) = Value::number(decimals, 0, 1);
  // A date closes both width and decimals, a number opens both, and any other type opens the width
  // alone.
  row_set_status(f, f.widths[i], type == kTypeDate ? ui::form::kSkipped : ui::form::kValid);
  row_set_status(f, f.decimals[i], type == kTypeNumber ? ui::form::kValid : ui::form::kSkipped);
  redisplay(f, f.widths[i]);
  redisplay(f, f.decimals[i]);
}

bool heading_valid(Fields& f, int n) {
  const std::size_t i = static_cast<std::size_t>(n - 1);
  // A column without a heading is unused: its type and period are cleared and become optional. The
  // type must be blank before type_states runs, as that reads it to settle width and decimals.
  if (rtrim(element_text("DRDB_C", n)).empty()) {
    row_element("DRDB_TP", n) = Value(" ");
    row_element("DRDB_PR", n) = Value(std::string(kPeriodWidth, ' '));
    row_set_status(f, f.types[i], ui::form::kValid);
    row_set_status(f, f.periods_of[i], ui::form::kValid);
    redisplay(f, f.types[i]);
    redisplay(f, f.periods_of[i]);
    type_states(f, n);
    return true;
  }
  // A heading makes type and period compulsory, but just where they are still blank. The heading
  // itself is never refused here; headings are judged together in edit.
  if (element_char("DRDB_TP", n) == ' ') row_set_status(f, f.types[i], ui::form::kNotFilled);
  if (rtrim(element_text("DRDB_PR", n)).empty()) row_set_status(f, f.periods_of[i], ui::form::kNotFilled);
  return true;
}

bool type_valid(Fields& f, int n) {
  const std::string message = column_type_message(element_text("DRDB_C", n), element_char("DRDB_TP", n));
  // A refused type leaves width and decimals as they were.
  if (message.empty()) type_states(f, n);
  return verdict(message);
}

// Width and decimals are judged as a pair, so both fields use this check and changing either one
// tests the two together.
bool width_valid(int n) {
  return verdict(width_decimals_message(element_char("DRDB_TP", n), element_number("DRDB_LG", n),
                                        element_number("DRDB_LZ", n)));
}

bool period_valid(Fields& f, int n) {
  return verdict(period_message(element_text("DRDB_C", n), element_text("DRDB_PR", n), f.periods));
}

// ---------------------------------------------------------------------------
// Building the form.

// The row code: to be filled when adding (a copy too: its code must
// change), enterable when editing, else display-only.
int row_code_status(const Fields& f) {
  if (f.setup.op == 'A') return ui::form::kNotFilled;
  return f.setup.op == 'E' ? ui::form::kValid : ui::form::kSkipped;
}

void build_heading(Fields& f) {
  const bool entering = f.setup.op == 'A' || f.setup.op == 'E';
  const int field = entering ? ui::form::kValid : ui::form::kSkipped;
  say(f, 0, 1, "Cod situatie:");
  // The statement code can be typed only on an add whose caller has not fixed it; an edit never
  // changes it.
  const int cods_status = f.setup.op == 'A' && !f.setup.statement_fixed ? ui::form::kNotFilled : ui::form::kSkipped;
  f.cods = add_get(f, 0, 15, screens::variable_block("DRDB_CODS"), "DRDB_CODS", "@!", cods_status);
  set_valid(f.cods, [&f] { return statement_valid(f); });
  if (cods_status != ui::form::kSkipped) {
    set_f1(f.cods, [] { return HLP_SITB(Value(), Value(), Value(), Value(false)); });
  }
  if (!f.data()) {
    // A title row's statement changes only while no column names a period.
    f.cods->pre_block = ui::native([](std::span<const Value>) {
      // Period names belong to the statement's group, so another statement could leave a column
      // with a period its group does not have. Returning false keeps the user out of the field.
      for (int n = 1; n <= kMaxColumns; ++n) {
        if (!rtrim(element_text("DRDB_PR", n)).empty()) return Value(false);
      }
      return Value(true);
    });
  }
  f.name_say = ui::make_record({Value(0), Value(20), ui::native([](std::span<const Value>) {
                                  // The text is worked out each time the item is shown, which lets
                                  // show_name bring up a new name after a look-up. substr cuts at
                                  // 53 characters and takes shorter names whole.
                                  return Value("--> " + text_of("SITB_DENUM").substr(0, 53));
                                }),
                                Value("")});
  f.form.items().arr().items.push_back(f.name_say);
  say(f, 1, 1, "Cod rind:");
  f.codr = add_get(f, 1, 11, screens::variable_block("DRDB_CODR"), "DRDB_CODR", "@!", row_code_status(f));
  set_valid(f.codr, [&f] { return row_code_valid(f); });
  if (f.data()) {
    say(f, 2, 1, "Atr.XML:");
    f.coda = add_get(f, 2, 11, screens::variable_block("DRDB_CODA"), "DRDB_CODA", "", field);
  }
  say(f, 1, 20, "--> ");
  for (int k = 1; k <= kTitleLines; ++k) {
    const std::size_t i = static_cast<std::size_t>(k - 1);
    const std::string title = "DRDB_" + std::to_string(k) + "TITLU";
    f.titles[i] = add_get(f, k, 24, screens::variable_block(title), title, "", field);
    if (f.data()) {
      // The name is local to this pass of the loop, so the check below captures it by value.
      const std::string pair = "DRDB_" + std::to_string(k) + "ATRT";
      f.attributes[i] = add_get(f, k, 75, screens::variable_block(pair), pair, "@!", field);
      set_valid(f.attributes[i], [pair] { return verdict(attribute_pair_message(text_of(pair))); });
      set_f1(f.attributes[i], [] { return attributes_help(); });
    }
  }
  say(f, 5, 1, "Formule identice in coloane ? [D,N]");
  // On a data row the flag is the title row's, brought in by take_title, and so cannot be typed.
  f.fid = add_get(f, 5, 37, screens::variable_block("DRDB_FID"), "DRDB_FID", "@!", f.data() ? ui::form::kSkipped : field);
  set_valid(f.fid, [] { return verdict(identical_flag_message(text_of("DRDB_FID"))); });
}

void build_data_columns(Fields& f, int status) {
  say(f, 7, 1, "Col.");
  say(f, 7, 6, "Formule");
  say(f, 7, 68, "Tip rez.");
  for (int n = 1; n <= f.shown; ++n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    const int row = 7 + n;
    say(f, row, 1, DRDB_FLDNAME(n));
    // @S60 shows 60 characters and scrolls, so a longer formula still fits the field.
    f.cells[i] = add_get(f, row, 6, screens::element_block("DRDB_C", n), "DRDB_C", "@S60", status);
    set_valid(f.cells[i], [&f, n] { return formula_valid(f, n); });
    set_f1(f.cells[i], [] { return operators_help(); });
    f.letters[i] = add_get(f, row, 71, screens::element_block("DRDB_TR", n), "DRDB_TR", "@!", status);
    set_valid(f.letters[i], [&f, n] { return result_type_valid(f, n); });
    // The mark is read when F1 is pressed, not when the form is built, so the list follows the
    // formula as it stands then.
    set_f1(f.letters[i], [n] { return result_type_help(prim_of(n) == kDerived); });
  }
}

void build_title_columns(Fields& f, int status) {
  say(f, 7, 1, "Col.");
  say(f, 7, 6, "Titlu coloana");
  say(f, 7, 36, "Tip");
  say(f, 7, 40, "Latime");
  say(f, 7, 47, "Zecimale");
  say(f, 7, 57, "Perioada coloanei");
  for (int n = 1; n <= f.shown; ++n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    const int row = 7 + n;
    say(f, row, 1, DRDB_FLDNAME(n));
    f.cells[i] = add_get(f, row, 6, screens::element_block("DRDB_C", n), "DRDB_C", "@S29", status);
    set_valid(f.cells[i], [&f, n] { return heading_valid(f, n); });
    f.types[i] = add_get(f, row, 37, screens::element_block("DRDB_TP", n), "DRDB_TP", "@!", status);
    set_valid(f.types[i], [&f, n] { return type_valid(f, n); });
    set_f1(f.types[i], [] { return column_type_help(); });
    f.widths[i] = add_get(f, row, 42, screens::element_block("DRDB_LG", n), "DRDB_LG", "99", status);
    set_valid(f.widths[i], [n] { return width_valid(n); });
    f.decimals[i] = add_get(f, row, 50, screens::element_block("DRDB_LZ", n), "DRDB_LZ", "9", status);
    set_valid(f.decimals[i], [n] { return width_valid(n); });
    f.periods_of[i] = add_get(f, row, 57, screens::element_block("DRDB_PR", n), "DRDB_PR", "", status);
    set_valid(f.periods_of[i], [&f, n] { return period_valid(f, n); });
    set_f1(f.periods_of[i], [&f] { return periods_help(f.periods); });
    // Skipped for view and delete, where it would reopen closed fields and could alter the stored
    // width and decimals.
    if (status != ui::form::kSkipped) type_states(f, n);
  }
}

Value make_window(Fields& f) {
  // Type, column count and periods come first, since the builders read them.
  f.type = text_of("DRDB_TIP") == "D" ? kDataRow : kTitleRow;
  f.shown = std::min(kMaxColumns, shell::X_NRMAXCOL());
  f.periods = group_periods(text_of("DRDB_CODS"));
  build_heading(f);
  const int status = f.setup.op == 'A' || f.setup.op == 'E' ? ui::form::kValid : ui::form::kSkipped;
  if (f.data()) {
    build_data_columns(f, status);
    // Has to follow the building of the columns, as it sets the status of fields that must already
    // exist. The form is not running yet, so the statuses go straight into their cargo.
    apply_columns(f);
  } else {
    build_title_columns(f, status);
  }
  const Value w = f.form.window(row_form_title(f.setup.op, f.type), 0, 0, xb::screen().max_row() - 1,
                                xb::screen().max_col());
  if (f.data()) {
    ui::H_SETFUNCKEY(w, ui::H_NEWKEY(Value(kF2), "F2         - Preluare formula din coloana 1",
                                     ui::native([&f](std::span<const Value>) { return Value(take_first_formula(f)); })));
  }
  return w;
}

}  // namespace

std::string row_form_title(char op, char type) {
  std::string word;
  switch (op) {
    case 'E': word = "MODIFICARE "; break;
    case 'A': word = "ADAUGARE "; break;
    case 'D': word = "STERGERE "; break;
    default: word = "VIZUALIZARE "; break;
  }
  return word + (type == kDataRow ? "RIND DATE" : "RIND TITLU");
}

std::vector<std::string> group_periods(std::string_view statement) {
  std::array<std::string, kMaxColumns> names{};
  xb::table::WorkArea* grsd = xb::table::work_areas().find("grsd");
  if (grsd == nullptr || statement.empty()) return {};
  const std::uint32_t recno = grsd->recno();
  // The group code is the first character of the statement code: AB01 belongs to group A. An empty
  // code has been turned away above.
  if (VF_GRSD(std::string(1, statement[0])).found) {
    for (int n = 1; n <= kMaxColumns; ++n) names[static_cast<std::size_t>(n - 1)] = field_text(*grsd, numbered_field("CP", n));
  }
  // Puts "grsd" back whether or not the group was found.
  grsd->go_to(recno);
  return named_periods(names);
}

std::vector<RowKey> statement_rows(std::string_view statement) {
  std::vector<RowKey> rows;
  xb::table::WorkArea* a = xb::table::work_areas().find("drdb");
  if (a == nullptr) return rows;
  DrdbPlace keep;
  const std::string code = key_part(statement);
  // A failed seek may still leave a record current. That is no reason to stop here, because the
  // loop compares CODS itself and ends before taking a row of another statement.
  if (!a->seek(Value(code), true)) {
    if (a->eof()) return rows;
  }
  for (; !a->eof(); a->skip(1)) {
    // In key order a statement's rows stand together, so the first different code ends the list.
    if (key_part(field_text(*a, "CODS")) != code) break;
    const std::string tip = field_text(*a, "TIP");
    // A row with an empty TIP is listed as a title row.
    rows.push_back({field_text(*a, "CODR"), tip.empty() ? kTitleRow : tip[0]});
  }
  return rows;
}

RowForm::RowForm(const RowFormSetup& setup) : fields_(std::make_unique<RowFormFields>()) {
  // The setup must be stored before make_window, which reads the operation from it. The fields
  // live on the heap because the window's blocks hold a reference to them.
  fields_->setup = setup;
  window_ = make_window(*fields_);
}

// Defined here, where RowFormFields is complete, as unique_ptr needs. Members are destroyed in
// reverse order, so window_ lets go of its blocks before the fields they refer to.
RowForm::~RowForm() = default;

bool RowForm::edit() {
  Fields& f = *fields_;
  for (;;) {
    f.running = true;
    const bool accepted = ui::H_POPUPWINDOW(window_).logical_or(false);
    // Cleared before apply_columns below, so that statuses are set without drawing on a window
    // that has closed.
    f.running = false;
    if (!accepted) return false;
    if (f.data()) {
      // A last fill, so columns not shown on the form also agree with the flag before the caller
      // reads the variables.
      apply_columns(f);
      return true;
    }
    // The rule spans all the headings, so it can be tested only once the form is accepted. On a
    // message the loop shows the form again, with what was typed still in the variables.
    std::array<std::string, kMaxColumns> headings{};
    for (int n = 1; n <= kMaxColumns; ++n) headings[static_cast<std::size_t>(n - 1)] = element_text("DRDB_C", n);
    const std::string message = headings_message(headings);
    if (message.empty()) return true;
    ui::H_MESERR(message, 0.0);
  }
}

}  // namespace statements::rows
