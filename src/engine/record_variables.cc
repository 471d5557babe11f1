/*
 * Copies the current record between a work area and the PRIVATE variables of its fields. Both
 * directions work from a RecordColumns table, built from the current entry's descriptors, which
 * gives each field its column, type and cached variable cell. A read stores the columns into the
 * cells; a write takes the cells back through record_put, which drops nil, ill-typed and unchanged
 * values before put_column_value stores the rest. The noted marked numbers live in the runtime's
 * state and a read clears them, so a caller has to note them after the read and before the write.
 */
#include "engine/record_variables.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/field_ids.h"
#include "engine/field_text.h"
#include "framework/ui/messages.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/dbf_format.h"

namespace engine {

namespace {

// With no descriptor array nothing is called and nothing is reported, so the callers below then
// declare or empty no variables.
template <class Fn>
void each_record_field(Fn&& fn) {
  const xb::Value& list = current_entry().descriptors();
  if (!list.is_array()) return;
  for (const xb::Value& item : list.arr().items) fn(FieldDescriptor(item));
}

// A value a column of DBF type `type` takes.
bool record_value_fits(char type, const xb::Value& v) {
  switch (type) {
    case 'C':
    case 'M': return v.is_string();
    case 'N': return v.is_number();
    case 'D': return v.is_date();
    case 'L': return v.is_logical();
    // A column of another type takes no value at all: record_put then shows the type message and
    // leaves the column alone.
    default: return false;
  }
}

// True when `v` is what column `f` of the current record reads as, so that
// putting it would change nothing but a mark of asterisks (kept then, as
// long as the variable holds the very 0 the column was read as).
bool record_column_holds(xb::table::WorkArea& area, const RecordColumns::Field& f, const xb::Value& v) {
  const std::string_view raw = area.raw(f.column);
  switch (f.type) {
    case 'C': {
      const std::string& s = v.str();
      // A longer value is compared by its first raw.size() characters; a shorter one is equal when
      // the rest of the column is blanks, so "AB" equals a column holding "AB   ".
      if (s.size() >= raw.size()) return std::string_view(s).substr(0, raw.size()) == raw;
      return raw.substr(0, s.size()) == s && raw.find_first_not_of(' ', s.size()) == std::string_view::npos;
    }
    case 'N': {
      // The mark reads as 0, so the value alone could not tell the 0 that was read from one
      // assigned since. A 0 of another width or other decimals counts as a change and replaces the
      // mark.
      if (too_wide_marked(area, f.column)) {
        const xb::Value now = area.get(f.column);
        const xb::Number& a = v.number();
        const xb::Number& b = now.number();
        return a.value == b.value && a.width == b.width && a.decimals == b.decimals;
      }
      return xb::is_numeric_text(raw) && v.num() == area.get(f.column).num();  // a blank column takes its 0
    }
    case 'D': {
      if (raw.find_first_not_of(' ') == std::string_view::npos) return v.date().empty();  // a new record's blanks
      const xb::Value now = area.get(f.column);
      // Text in the column that is no date but reads as the empty date does not count as held, so
      // an empty variable still goes over it.
      return now.date() == v.date() && (!now.date().empty() || xb::trimmed(raw).empty());
    }
    // Only a stored T or F can match; a blank or another letter makes the value be put again.
    case 'L': return raw.size() == 1 && raw[0] == (v.logical() ? 'T' : 'F');
    case 'M': return area.get(f.column).str_or() == v.str();  // a memo untouched stays
    default: return false;
  }
}

// The variables given a marked number, and the number each was given.
struct MarkedValues {
  std::vector<std::pair<std::string, xb::Number>> noted;
};

// Kept in the runtime's state, so a later write sees the notes without their being handed from
// call to call.
MarkedValues& marked_values() { return xb::rt().state<MarkedValues>(); }

// Notes are kept and looked up under the trimmed upper-case name, so "j_03 " and "J_03" are one
// variable.
std::string marked_value_name(std::string_view variable) {
  std::string name = xb::trim(variable);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// One field's variable into its column.
void record_put(xb::table::WorkArea& area, const RecordColumns::Field& f, const xb::Value& v,
                std::vector<std::string>& too_wide, const MarkedValues& marks) {
  // Nil has to leave before the type check, which would otherwise report every variable that was
  // never set.
  if (v.is_nil()) return;
  if (!record_value_fits(f.type, v)) {
    ui::H_MESERR(f.id + " - tip cimp # tip valoare", 0);
    return;
  }
  // Tested before the comparison with the column: a column that already reads as the same 0 would
  // count as unchanged and never get the mark.
  if (f.type == 'N' && !marks.noted.empty() && marked_value_noted(f.variable, v)) {
    put_too_wide_mark(area, f.column, too_wide);
    return;
  }
  if (record_column_holds(area, f, v)) return;
  put_column_value(area, f.column, v, too_wide);
}

}  // namespace

void declare_record_variables(xb::PrivateFrame& frame) {
  each_record_field([&](const FieldDescriptor& d) { frame.declare(xb::trim(d.id()), empty_field_value(d)); });
}

// Assigns by name instead of declaring, so the variables stay in the frame that declared them.
void empty_record_variables() {
  each_record_field([](const FieldDescriptor& d) { xb::rt().vars.assign(xb::trim(d.id()), empty_field_value(d)); });
}

// Without a descriptor array the result has no fields, a null list and counter -1, and reading or
// writing with it touches no column.
RecordColumns record_columns(xb::table::WorkArea& area) {
  RecordColumns out;
  const xb::Value& list = current_entry().descriptors();
  if (!list.is_array()) return out;
  out.list = list.array();
  out.counter = area.field_index("NB_UPD");
  out.fields.reserve(out.list->items.size());
  for (const xb::Value& item : out.list->items) {
    // Items that are not arrays are left out, so a position in fields need not be the same
    // position in the descriptor list.
    if (!item.deref().is_array()) continue;
    const FieldDescriptor d(item);
    RecordColumns::Field f{d.id(), xb::trim(d.id()), area.field_index(field_column(d.id())), d.open(), ' ', nullptr};
    if (f.column >= 0) f.type = area.fields()[static_cast<std::size_t>(f.column)].type;
    else if (f.open) ui::H_MESERR("Cimpul " + f.variable + " lipseste din fisier !", 0.0);
    out.fields.push_back(std::move(f));
  }
  return out;
}

namespace {

// The columns found again when the file's descriptors changed since.
void record_columns_current(xb::table::WorkArea& area, RecordColumns& columns) {
  const xb::Value& list = current_entry().descriptors();
  const xb::ArrayPtr now = list.is_array() ? list.array() : nullptr;
  // Compares the arrays' identity, not their contents: an item altered inside the same array does
  // not count as a change. A rebuild also drops the cached cells.
  if (now != columns.list) columns = record_columns(area);
}

// The variables' cells, found again unless the frame depth is the one they
// were found at and the store still holds each of them (a released
// variable's cell is held by these columns alone).
void record_cells_current(RecordColumns& columns) {
  xb::VariableStore& vars = xb::rt().vars;
  bool current = columns.cells_depth == vars.depth();
  for (const RecordColumns::Field& f : columns.fields) {
    if (!current) break;
    if (f.column >= 0 && (!f.cell || f.cell.use_count() < 2)) current = false;
  }
  if (current) return;
  // A cell left null here makes a read assign by name and a write pass the field over; it also
  // forces this search again at the next call.
  for (RecordColumns::Field& f : columns.fields) f.cell = f.column >= 0 ? vars.find(f.variable) : nullptr;
  columns.cells_depth = vars.depth();
}

void record_columns_read(xb::table::WorkArea& area, RecordColumns& columns) {
  // Cleared before new values arrive: a note left from the record before could match a 0 read from
  // this one, and the next write would put asterisks over it.
  if (MarkedValues& marks = marked_values(); !marks.noted.empty()) marks.noted.clear();
  record_cells_current(columns);
  for (RecordColumns::Field& f : columns.fields) {
    // The variable of a field the table lacks keeps what it held before; nothing empties it here.
    if (f.column < 0) continue;
    if (f.cell) {
      *f.cell = area.get(f.column);
    } else {
      xb::rt().vars.assign(f.variable, area.get(f.column));
      columns.cells_depth = 0;  // a new variable: its cell is found next time
    }
  }
}

void record_columns_write(xb::table::WorkArea& area, RecordColumns& columns, const RecordWrite& how) {
  record_cells_current(columns);
  std::vector<std::string> here;
  // The local list is used only when the caller gives none. Otherwise it stays empty, so the
  // message at the end is left to the caller.
  std::vector<std::string>& too_wide = how.too_wide ? *how.too_wide : here;
  const MarkedValues& marks = marked_values();
  for (const RecordColumns::Field& f : columns.fields) {
    if (f.column < 0 || !f.open || !f.cell) continue;
    record_put(area, f, f.cell->deref(), too_wide, marks);
  }
  // Counts writes, not changes: the counter goes up even when every column was left as it was.
  if (how.bump_counter) bump_update_counter(area, columns.counter);
  if (const std::string said = too_wide_message(here); !said.empty()) ui::H_MESERR(said, 0);
}

}  // namespace

void read_record_variables(xb::table::WorkArea& area, RecordColumns& columns) {
  record_columns_current(area, columns);
  record_columns_read(area, columns);
}

void write_record_variables(xb::table::WorkArea& area, RecordColumns& columns, const RecordWrite& how) {
  record_columns_current(area, columns);
  record_columns_write(area, columns, how);
}

void write_record_variables_of_run(xb::table::WorkArea& area, RecordColumns& columns, const RecordWrite& how) {
  record_columns_write(area, columns, how);
}

// The forms without a RecordColumns start with no cells and search for every variable at each
// call; a loop over records does better to keep one.
void read_record_variables(xb::table::WorkArea& area) {
  RecordColumns columns = record_columns(area);
  record_columns_read(area, columns);
}

void write_record_variables(xb::table::WorkArea& area, const RecordWrite& how) {
  RecordColumns columns = record_columns(area);
  record_columns_write(area, columns, how);
}

// Does not check that the value suits the column; record_put has done so before. False comes only
// from the marking at the end: 1000 for a numeric column 3 wide leaves "***" and returns false.
bool put_column_value(xb::table::WorkArea& area, int column, const xb::Value& value,
                      std::vector<std::string>& too_wide) {
  // The column must exist: -1 turns into a huge index here, and at throws.
  const xb::dbf::Field& f = area.fields().at(static_cast<std::size_t>(column));
  const xb::Value& v = value.deref();
  // Dates and numbers are written as their stored text straight into the
  // record's bytes.
  if (f.type == 'D' && v.is_date()) {
    if (f.length == 8) {
      if (char* to = area.field_to_write(column)) field_date_text(v.date(), to);
    } else {
      // The date text is 8 characters, so for a column of another width it goes through put_raw
      // instead of straight into the field's bytes.
      char text[8];
      field_date_text(v.date(), text);
      area.put_raw(column, std::string_view(text, sizeof text));
    }
    return true;
  }
  if (f.type != 'N' || !v.is_number()) {
    area.put(column, v);
    return true;
  }
  char text[256];  // a numeric field is at most 255 wide
  // The length is tested before the formatting so that the text cannot outgrow its buffer.
  if (f.length <= 255 && field_number_text(v.num(), f.length, f.decimals, text)) {
    if (char* to = area.field_to_write(column)) std::memcpy(to, text, static_cast<std::size_t>(f.length));
    return true;
  }
  put_too_wide_mark(area, column, too_wide);
  return false;
}

bool too_wide_marked(xb::table::WorkArea& area, int column) {
  if (area.fields().at(static_cast<std::size_t>(column)).type != 'N') return false;
  const std::string_view raw = area.raw(column);
  // An empty text must be ruled out first, because the search for another character finds nothing
  // in it either.
  return !raw.empty() && raw.find_first_not_of('*') == std::string_view::npos;
}

void put_too_wide_mark(xb::table::WorkArea& area, int column, std::vector<std::string>& too_wide) {
  const xb::dbf::Field& f = area.fields().at(static_cast<std::size_t>(column));
  area.put_raw(column, std::string(static_cast<std::size_t>(f.length), '*'));
  if (std::find(too_wide.begin(), too_wide.end(), f.name) == too_wide.end()) too_wide.push_back(f.name);
}

void note_marked_value(const std::string& variable, const xb::Value& value) {
  const xb::Value& v = value.deref();
  if (!v.is_number()) return;
  std::vector<std::pair<std::string, xb::Number>>& noted = marked_values().noted;
  const std::string name = marked_value_name(variable);
  // A variable has one note: a second call replaces the number, and only the last one given can
  // match.
  for (auto& n : noted)
    if (n.first == name) {
      n.second = v.number();
      return;
    }
  noted.emplace_back(name, v.number());
}

bool marked_value_noted(const std::string& variable, const xb::Value& value) {
  const xb::Value& v = value.deref();
  if (!v.is_number()) return false;
  const std::string name = marked_value_name(variable);
  for (const auto& [noted, was] : marked_values().noted) {
    if (noted != name) continue;
    const xb::Number& now = v.number();
    // Any difference in value, width or decimals ends the match, though the note itself stays
    // until the next read.
    return now.value == was.value && now.width == was.width && now.decimals == was.decimals;
  }
  return false;
}

// For the columns SJ_03 and SJ_07 the text ends in "J_03, J_07".
std::string too_wide_message(const std::vector<std::string>& columns) {
  if (columns.empty()) return {};
  std::string ids;
  for (const std::string& c : columns) {
    if (!ids.empty()) ids += ", ";
    ids += c.starts_with('S') ? c.substr(1) : c;  // the column of field J_03 is SJ_03
  }
  std::string out = "Valoare prea mare pentru cimp, marcat cu *: ";
  out += ids;
  return out;
}

void bump_update_counter(xb::table::WorkArea& area) { bump_update_counter(area, area.field_index("NB_UPD")); }

void bump_update_counter(xb::table::WorkArea& area, int counter) {
  if (counter < 0) return;
  // A counter that holds no number counts as 0 and becomes 1. 998 becomes 999, and from 999 on it
  // starts again at 0, so it never needs a fourth digit.
  const long long n = static_cast<long long>(area.get(counter).num_or(0));
  area.put(counter, xb::Value(n >= 999 ? 0 : n + 1));
}

}  // namespace engine
