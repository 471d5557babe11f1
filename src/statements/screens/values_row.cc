// The row screens of the values window: reading a row (RNDB_READ), its
// form (RNDB_GETS), viewing, editing (also in a cycle) and deleting.
#include <array>
#include <memory>
#include <string>

#include "formula/extraction/cell_picture.h"
#include "framework/services/update_counter.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/items.h"
#include "framework/ui/form/supplementary_fields.h"
#include "framework/ui/messages.h"
#include "framework/ui/window.h"
#include "statements/screens/record_screen.h"
#include "statements/screens/table_window.h"
#include "statements/screens/values.h"
#include "statements/screens/values_cells.h"
#include "statements/screens/values_layout.h"
#include "statements/screens/values_row.h"
#include "statements/shell/routines.h"
#include "statement_tables/encodings.h"
#include "statement_tables/layout_cache.h"
#include "statement_tables/lookups.h"
#include "statement_tables/saving.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/get.h"
#include "xbase/term/term.h"

namespace statements::screens {

namespace {

using services::SaveResult;
using xb::Value;
using formula::extraction::B_1TRANSFORM;
using formula::extraction::B_BPICTURE;
using formula::extraction::B_IPICTURE;
using formula::extraction::B_TRANSFORM;

xb::table::WorkArea& values_rndb() { return xb::table::aliased_table("rndb"); }

std::string values_field_text(xb::table::WorkArea& a, std::string_view name) {
  const int i = a.field_index(name);
  return i < 0 ? std::string() : a.get(i).str_or();
}

void assign_row_variable(std::string_view name, Value v) { xb::rt().vars.assign(name, std::move(v)); }

Value array_of(const std::array<Value, kMaxColumns>& values) {
  xb::ArrayPtr a = xb::make_array();
  for (const Value& v : values) a->items.push_back(v);
  return Value(a);
}

// The position in the cache of the data-row description of a row; 0 none.
int description_position(const xb::Array& rows, std::string_view row) {
  const std::string code = key_part(row);
  for (std::size_t i = 1; i <= rows.size(); ++i) {
    const LayoutRow r(rows.at1(i));
    if (!r.is_title() && key_part(r.code()) == code) return static_cast<int>(i);
  }
  return 0;
}

}  // namespace

namespace values {

// Gives a reference into the array held by the variable, so an assignment through it changes what
// the form's fields show. to_variables must have filled the variable first; a column number
// outside the array makes at() throw.
Value& element(std::string_view name, int n) {
  return xb::rt().vars.get(name).arr().items.at(static_cast<std::size_t>(n - 1));
}

// Without a layout or a title row an empty definition comes back, and callers tell this by used()
// being false.
ColumnDefinition ValueRow::definition(int n) const {
  if (title_position == 0 || !layout) return {};
  return LayoutTitleColumn(LayoutRow(layout->at1(static_cast<std::size_t>(title_position))).column(n)).definition();
}

// Gathers what cell_enterable needs for column n. Without a description the two letters keep their
// defaults, '0' and ' ', and it is the false description flag that keeps the cell closed.
CellRule ValueRow::rule(int n) const {
  CellRule r;
  r.title_row = title_position > 0;
  r.column_used = definition(n).used();
  r.description = description_position > 0;
  if (r.description) {
    const LayoutCell cell(LayoutRow(layout->at1(static_cast<std::size_t>(description_position))).column(n));
    r.primary_flag = cell.derived_flag();
    r.description_type = cell.result_type();
  }
  return r;
}

bool ValueRow::any_enterable() const {
  for (int n = 1; n <= kMaxColumns; ++n) {
    if (cell_enterable(rule(n))) return true;
  }
  return false;
}

// Reads one row into a ValueRow that later steps treat as the unchanging "before" picture: the
// form, the test for changes and the saving all compare against it.
ValueRow RNDB_READ() {
  ValueRow row;
  xb::table::WorkArea& a = values_rndb();
  // The callback only assigns and appends nothing, so it can be run more than once with the same
  // outcome. The counter it yields is later handed to save_record or delete_record along with the
  // row.
  row.counter = services::read_stable([&] {
    row.statement = values_field_text(a, "CODS");
    row.row = values_field_text(a, "CODR");
    for (int n = 1; n <= kMaxColumns; ++n) row.texts[static_cast<std::size_t>(n - 1)] = values_field_text(a, numbered_field("C", n));
    row.result_types = values_field_text(a, "TR");
    row.rounding = values_field_text(a, "ROT");
  });
  row.layout = ensure_layout(row.statement);
  // Both positions must be set before the loop below, because definition() goes through
  // title_position; left at 0, the values would stay raw texts.
  row.title_position = row.layout ? governing_title_row(*row.layout, row.row) : 0;
  row.description_position = row.layout ? description_position(*row.layout, row.row) : 0;
  for (int n = 1; n <= kMaxColumns; ++n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    const ColumnDefinition d = row.definition(n);
    // A defined column's text is converted to a value of its type; an undefined one keeps the text
    // as it is. The stored text remains in row.texts.
    row.values[i] = d.used() ? B_1TRANSFORM(row.texts[i], d) : Value(row.texts[i]);
  }
  const Lookup s = VF_SITB(key_part(row.statement));
  row.statement_name = s.found ? s.name : std::string();
  row.statement_counter = s.counter;
  // A found look-up leaves "drdb" on the description, and TITLU and CODA are then read from that
  // record. Not found, the fields keep the defaults of ValueRow.
  const Lookup d = VF_DRDB(drdb_key(row.statement, row.row, kDataRow));
  if (d.found) {
    xb::table::WorkArea& drdb = xb::table::aliased_table("drdb");
    row.title = values_field_text(drdb, "TITLU");
    row.coda = values_field_text(drdb, "CODA");
    row.description_counter = d.counter;
  }
  return row;
}

void to_variables(const ValueRow& row) {
  assign_row_variable("RNDB_CODS", Value(row.statement));
  assign_row_variable("RNDB_CODR", Value(row.row));
  assign_row_variable("RNDB_CODA", Value(row.coda));
  // array_of builds a new array, so editing RNDB_C leaves row.values as read. The two must stay
  // separate, since changed() finds an edit by comparing them.
  assign_row_variable("RNDB_C", array_of(row.values));
  std::array<Value, kMaxColumns> types, marks;
  for (int n = 1; n <= kMaxColumns; ++n) {
    // TR holds the letters of all columns in one text; the form needs them as one array element
    // per column, and write_row joins them again.
    types[static_cast<std::size_t>(n - 1)] = Value(std::string(1, column_letter(row.result_types, n)));
    marks[static_cast<std::size_t>(n - 1)] = Value(rounding_mark(row.rounding, n));
  }
  assign_row_variable("RNDB_TR", array_of(types));
  assign_row_variable("RNDB_ROT", array_of(marks));
  assign_row_variable("RNDB_NB_UPD", Value(row.counter));
  assign_row_variable("RNDB_DPOS", Value(row.description_position));
  assign_row_variable("RNDB_TPOS", Value(row.title_position));
  assign_row_variable("SITB_DENUM", Value(row.statement_name));
  assign_row_variable("SITB_NB_UPD", Value(row.statement_counter));
  assign_row_variable("DRDB_TITLU", Value(DRDB_TITLU(row.title)));
  assign_row_variable("DRDB_NB_UPD", Value(row.description_counter));
}

// Compares converted values, not texts, so a stored text that would merely be formatted
// differently does not count as a change.
bool changed(const ValueRow& row, int n) {
  return !xb::equal(element("RNDB_C", n), row.values[static_cast<std::size_t>(n - 1)], true);
}

}  // namespace values

namespace {

using values::ValueRow;

// The picture of a value on the row screen: the column's (scrolling in 24
// positions when wider), the bare type's without a definition.
std::string value_picture(const ColumnDefinition& d, const Value& value) {
  if (!d.used()) return value.is_string() ? "@S24" : B_IPICTURE(value.is_number() ? 'N' : 'C');
  std::string picture = B_BPICTURE(d);
  // Only code and text columns scroll: a picture of 40 characters becomes "@S24 " plus the
  // picture, while one of 24 or fewer, or of another type, is used unchanged.
  if ((d.type == kTypeCode || d.type == kTypeText) && picture.size() > 24) picture = "@S24 " + picture;
  return picture;
}

// The row screen's form and the fields whose display follows a change.
struct RowForm {
  Value window;
  std::array<xb::GetPtr, kMaxColumns> types{}, marks{};
};

std::unique_ptr<RowForm> RNDB_GETS(const ValueRow& row, std::string_view operation) {
  auto form = std::make_unique<RowForm>();
  // The validation callbacks keep this raw pointer and a reference to row, so the form is built on
  // the heap, where its address stays the same when it is returned, and the caller must keep both
  // form and row alive while the window is used.
  RowForm* f = form.get();
  FormItems items;
  const bool edit = operation == "E";
  items.say(0, 1, "Cod rind:");
  items.say(0, 15, row.row);
  // The arrow and the five blanks are equally long, so the lines of the title start under one
  // another at column 25.
  for (int line = 1; line <= kTitleLines; ++line) {
    items.say(line - 1, 20, (line == 1 ? std::string(" --> ") : std::string(5, ' ')) + title_line(row.title, line));
  }
  items.say(1, 1, "Atr.XML:");
  items.say(1, 15, row.coda);
  items.say(5, 1, "Col");
  items.say(5, 5, "Titlu");
  items.say(5, 36, "Continut");
  items.say(5, 58, "Tip rez.");
  items.say(5, 68, "Rotunjire");
  const xb::Screen& scr = xb::screen();
  items.say(6, 1, std::string(static_cast<std::size_t>(std::max(0, scr.max_col() + 1 - 4)), static_cast<char>(0xC4)));
  const values::RowScreenColumns shown =
      values::row_screen_columns(row.layout ? *row.layout : xb::Array(), row.title_position, shell::X_NRMAXCOL());
  for (int n = 1; n <= shown.shown; ++n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    const int line = 6 + n;
    const ColumnDefinition d = row.definition(n);
    items.say(line, 1, values::column_number(n));
    if (d.used()) items.say(line, 5, values::row_heading(d.heading));
    // Entry needs operation "E" as well as the cell's rule; in the other screens the same fields
    // are shown but skipped.
    const bool enterable = edit && values::cell_enterable(row.rule(n));
    const char description_type = row.rule(n).description_type;
    items.field(line, 36, element_block("RNDB_C", n), "RNDB_C", value_picture(d, row.values[i]),
                enterable ? ui::form::kValid : ui::form::kSkipped, [&row, f, n, description_type] {
                  // The marks start from the row as read, not from the variables. So a "!" cell
                  // that is changed and then typed back to its old value gets its "!" again, which
                  // would be lost if the already altered variable were used.
                  values::CellMarks read;
                  read.result_type = column_letter(row.result_types, n);
                  read.rounding = rounding_mark(row.rounding, n);
                  const values::CellMarks now = values::marks_after_edit(values::changed(row, n), read, description_type);
                  values::element("RNDB_TR", n) = Value(std::string(1, now.result_type));
                  values::element("RNDB_ROT", n) = Value(now.rounding);
                  f->types[static_cast<std::size_t>(n - 1)]->display();
                  f->marks[static_cast<std::size_t>(n - 1)]->display();
                  return std::string();
                });
    // Stored after the callback above was created, but before the form runs, so the callback finds
    // the pointer filled when it needs it.
    f->types[i] = items.field(line, 61, element_block("RNDB_TR", n), "RNDB_TR", "X", ui::form::kSkipped);
    f->marks[i] = items.field(line, 71, element_block("RNDB_ROT", n), "RNDB_ROT", "XX", ui::form::kSkipped);
  }
  if (shown.hidden > 0) ui::form::H_CSSAYA(shown.hidden, 7 + shown.shown, items.items());
  const std::string name = xb::trim(row.statement_name).substr(0, 56);
  form->window = items.window(title_prefix(operation) + "RIND " + xb::trim(row.statement) + "-" + name, 1, 0,
                              scr.max_row() - 1, scr.max_col());
  return form;
}

// The buffer of a row screen: the record screen's part (X_OPER, access
// test, the table's field variables) and the row's own variables.
struct ValueScreen {
  explicit ValueScreen(std::string_view operation) : record("rndb", operation) {
    // These are the variables to_variables assigns beyond the table's own fields, which the record
    // part declares. Declaring them here makes them private to the screen, so a new variable in
    // to_variables belongs in this list.
    for (const char* name : {"RNDB_CODA", "RNDB_DPOS", "RNDB_TPOS", "SITB_DENUM", "SITB_NB_UPD", "DRDB_TITLU",
                             "DRDB_NB_UPD"}) {
      frame.declare(name, Value());
    }
  }
  bool allowed() const { return record.allowed(); }
  ValueRow read() {
    ValueRow row = values::RNDB_READ();
    values::to_variables(row);
    return row;
  }
  // Declared before frame so that it is set up first and torn down last; the private variables are
  // released in the reverse order of their declaration.
  RecordScreen record;
  xb::PrivateFrame frame;
};

// Empty when no values window is running, as after OP_RNDB with "E"; next_row then walks the table
// itself.
Value values_browse_var() { return xb::rt().vars.exists("X_WFILE") ? xb::rt().vars.get("X_WFILE") : Value(); }

// Writes the edited cells: a changed value formatted in its column's
// picture (no unit factor), with its result type and rounding mark by the
// rule of a hand change. A cell left as read keeps its stored text and
// marks.
void write_row(const ValueRow& row) {
  xb::table::WorkArea& a = values_rndb();
  // Starts from the letters as read and replaces those of changed columns, so the rest of TR and
  // ROT goes back to the table as it was.
  std::string types = row.result_types;
  std::string marks = row.rounding;
  for (int n = 1; n <= kMaxColumns; ++n) {
    if (!values::changed(row, n)) continue;
    // Derived afresh from the row and the rule rather than taken from RNDB_TR and RNDB_ROT, so
    // what is saved does not depend on the form's display having been refreshed.
    const values::CellMarks now = values::marks_after_edit(
        true, {column_letter(row.result_types, n), rounding_mark(row.rounding, n)}, row.rule(n).description_type);
    types = with_column_letter(types, n, now.result_type);
    marks = with_rounding_mark(marks, n, now.rounding);
    const ColumnDefinition d = row.definition(n);
    const std::string text = d.used() ? B_TRANSFORM(values::element("RNDB_C", n), B_BPICTURE(d), false, std::nullopt).text
                                      : std::string();
    a.put(a.field_index(numbered_field("C", n)), Value(text));
  }
  a.put(a.field_index("TR"), Value(types));
  a.put(a.field_index("ROT"), Value(marks));
}

// One row edited; false when the form was left with Esc.
bool edit_row(ValueScreen& screen, bool cycle) {
  const ValueRow row = screen.read();
  // A row with no cell to enter counts as done: in a cycle it is passed over silently and the next
  // one follows, while a single edit beeps to show that nothing opened.
  if (!row.any_enterable()) {
    if (!cycle) ui::H_BEEPKEY();
    return true;
  }
  const std::unique_ptr<RowForm> form = RNDB_GETS(row, "E");
  const bool accepted = ui::H_POPUPWINDOW(form->window).logical_or(false);
  if (accepted) {
    // The statement's counter as read goes along with the save, so the row is saved against the
    // state of the parent that was shown.
    const Parent parent{xb::trim(row.statement), row.statement_counter};
    if (save_record("rndb", row.counter, [&row] { write_row(row); }, parent) == SaveResult::Saved) {
      // The variable follows the saved record; row.counter keeps the value from the reading.
      assign_row_variable("RNDB_NB_UPD", Value(services::next_counter(row.counter)));
    }
  }
  // Tells how the form was left, not whether the save succeeded, so a cycle goes on to the next
  // row after a save that did not go through.
  return accepted;
}

bool same_statement(const std::string& statement) {
  xb::table::WorkArea& a = values_rndb();
  return !a.eof() && key_part(values_field_text(a, "CODS")) == key_part(statement);
}

// The cycle's step to the next row of the statement: through the browse's
// filters when there is one, else the next live record. False, on the row
// it stood on, at the end.
bool next_row(const Value& browse, const std::string& statement) {
  xb::table::WorkArea& a = values_rndb();
  const std::uint32_t from = a.recno();
  if (ui::browse::is_browse(browse)) {
    // Zero rows moved means the browse is at its end. If the step lands on another statement it is
    // taken back, so the browse too stands where it was.
    if (browse_skip(browse, 1) == 0) return false;
    if (same_statement(statement)) return true;
    browse_skip(browse, -1);
  } else {
    // Steps over deleted records one by one while the settings hide them, and stops at the end of
    // the table.
    do {
      a.skip(1);
    } while (!a.eof() && xb::rt().settings.deleted && a.deleted());
    if (same_statement(statement)) return true;
  }
  // Reached from both branches, and puts the table exactly on the record the cycle last edited.
  a.go_to(from);
  return false;
}

}  // namespace

bool RNDB_VIEW() {
  ValueScreen screen("V");
  if (!screen.allowed() || !has_record("rndb")) return true;
  // Declared outside the callback because the shown window still refers to them after the callback
  // returns; both are replaced on each page.
  std::unique_ptr<RowForm> form;
  ValueRow row;
  // Noted before paging starts, as the current record moves and could no longer tell which
  // statement was being viewed.
  const std::string statement = values_field_text(values_rndb(), "CODS");
  const Value browse = values_browse_var();
  view_pages(
      [&] {
        row = screen.read();
        form = RNDB_GETS(row, "V");
        ui::H_BEGWINDOW(form->window);
        return form->window;
      },
      browse, [&] {
        // A page past the statement's first or last row: back on it.
        if (same_statement(statement)) return;
        // A larger code means the page went past the last row and one step back is needed, a
        // smaller one that it went before the first: from "A001", landing on "A002" steps -1 and
        // landing on "A000" steps +1.
        browse_skip(browse, key_part(values_field_text(values_rndb(), "CODS")) > key_part(statement) ? -1 : 1);
      });
  return true;
}

bool RNDB_EDIT(std::string_view mode) {
  ValueScreen screen("E");
  if (!screen.allowed() || !has_record("rndb")) return true;
  const bool cycle = mode == "C";
  const std::string statement = values_field_text(values_rndb(), "CODS");
  const Value browse = values_browse_var();
  // The conditions run in order: the edit comes first, Esc ends the loop, a mode other than "C"
  // ends it after one row, and only then is the next row sought, so a single edit does not move
  // the table.
  while (edit_row(screen, cycle) && cycle && next_row(browse, statement)) {
  }
  // The cycle may have ended several rows further on, so the browse is told which record is now
  // current.
  if (ui::browse::is_browse(browse)) ui::browse::HF_REFRPOS(browse, values_rndb().recno());
  return true;
}

bool RNDB_DELETE() {
  ValueScreen screen("D");
  if (!screen.allowed() || !has_record("rndb")) return true;
  const ValueRow row = screen.read();
  const std::unique_ptr<RowForm> form = RNDB_GETS(row, "D");
  ui::H_BEGWINDOW(form->window);
  const bool confirmed = confirm_delete();
  // The window is closed before the answer is acted on, whichever it was.
  ui::H_ENDWINDOW(form->window);
  if (confirmed) {
    // Noted before deleting, so that the step to the next row starts from the deleted record
    // wherever delete_record leaves the table.
    const std::uint32_t recno = values_rndb().recno();
    const Parent parent{xb::trim(row.statement), row.statement_counter};
    if (delete_record("rndb", row.counter, parent) == SaveResult::Saved) {
      xb::table::WorkArea& a = values_rndb();
      a.go_to(recno);
      a.skip(1);
      // When the following record belongs to another statement or there is none, the table moves
      // one back, so it does not stay on a neighbour's row.
      if (a.eof() || !same_statement(row.statement)) a.skip(-1);
    }
  }
  return true;
}

}  // namespace statements::screens
