/*
 * Carries one row description between the current record of "drdb", the RowBuffer struct and the
 * PRIVATE variables a form edits. An edit runs as read_row, then take_title_columns for a data
 * row, then to_variables, and after the form from_variables and DRDB_WRITE. The row's type picks
 * the half in use at each step: a title row keeps column definitions in the C fields, a data row
 * keeps formulas there. Nothing here appends a record or chooses the one to write, so the caller
 * must have "drdb" on the right record first.
 */
#include "statements/screens/row_buffer.h"

#include "framework/services/blanks.h"
#include "statement_tables/lookups.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace statements::rows {

namespace {

using xb::Value;

xb::table::WorkArea& drdb() {
  xb::table::WorkArea* a = xb::table::work_areas().find("drdb");
  if (a == nullptr) throw std::runtime_error("drdb is not open");
  return *a;
}

// A field the table lacks reads as empty text, so callers cannot tell it from an empty one.
std::string field(xb::table::WorkArea& a, std::string_view name) {
  const int i = a.field_index(name);
  return i < 0 ? std::string() : a.get(i).str_or();
}

// A name the table lacks is passed over and the other fields are still written.
void put(xb::table::WorkArea& a, std::string_view name, std::string text) {
  const int i = a.field_index(name);
  if (i >= 0) a.put(i, Value(std::move(text)));
}

char first(const std::string& s, char otherwise = ' ') { return s.empty() ? otherwise : s[0]; }

// FID as the form shows it: "D", or "N" for anything else stored.
char flag(const std::string& s) { return first(s) == 'D' ? 'D' : 'N'; }

using xb::padded;

// Columns and title lines count from 1, arrays from 0: column 1 is index 0, column 15 is index 14.
// A column of 0 would wrap to a huge index.
std::size_t at(int column) { return static_cast<std::size_t>(column - 1); }

// The names of the buffer's variables.
constexpr const char* kNames[] = {"DRDB_CODS", "DRDB_CODR",  "DRDB_CODA",  "DRDB_1TITLU", "DRDB_2TITLU",
                                  "DRDB_3TITLU", "DRDB_4TITLU", "DRDB_1ATRT", "DRDB_2ATRT",  "DRDB_3ATRT",
                                  "DRDB_4ATRT", "DRDB_TIP",   "DRDB_FID",   "DRDB_C",      "DRDB_TR",
                                  "DRDB_PRIM",  "DRDB_TP",    "DRDB_LG",    "DRDB_LZ",     "DRDB_PR",
                                  "DRDB_ACOL",  "DRDB_NB_UPD"};

std::string line_var(int line, const char* suffix) { return "DRDB_" + std::to_string(line) + suffix; }

void set(std::string_view name, Value v) { xb::rt().vars.assign(name, std::move(v)); }
Value get(std::string_view name) { return xb::rt().vars.get(name); }

// Makes a new array on each call, so references into the arrays of an earlier to_variables no
// longer reach the variables.
template <class Fn>
Value column_array(Fn&& element) {
  xb::ArrayPtr a = xb::make_array();
  for (int n = 1; n <= kMaxColumns; ++n) a->items.push_back(element(n));
  return Value(a);
}

// Gives an empty value when the variable is no array or is too short; the caller's str_or or
// num_or then supplies the default. n must be at least 1.
Value element(const Value& array, int n) {
  return array.is_array() && static_cast<std::size_t>(n) <= array.arr().items.size() ? array.arr().at1(static_cast<std::size_t>(n))
                                                                                       : Value();
}

}  // namespace

// With "drdb" not open there is nothing to keep, and the object does nothing.
DrdbPlace::DrdbPlace() {
  if (xb::table::WorkArea* a = xb::table::work_areas().find("drdb")) keep_.emplace(*a);
}

// Destroying keep_ is what puts the area back, so the object must be a named local that outlives
// the look-ups.
DrdbPlace::~DrdbPlace() = default;

std::string row_key(const RowBuffer& row) { return drdb_key(row.statement, row.row, row.type); }

RowBuffer blank_row(char type) {
  RowBuffer row;
  row.type = type;
  // Blank periods get the full width here because from_variables returns them at that width too.
  for (auto& c : row.columns) c.period = std::string(kPeriodWidth, ' ');
  return row;
}

RowBuffer read_row() {
  xb::table::WorkArea& a = drdb();
  RowBuffer row;
  row.statement = field(a, "CODS");
  row.row = field(a, "CODR");
  row.xml = field(a, "CODA");
  // The type must be known before the column loop, which decodes the C fields by it.
  row.type = first(field(a, "TIP"));
  row.identical = flag(field(a, "FID"));
  const std::string title = field(a, "TITLU");
  const std::string attributes = field(a, "ATRT");
  for (int k = 1; k <= kTitleLines; ++k) {
    row.title[at(k)] = title_line(title, k);
    row.attributes[at(k)] = title_line_attributes(attributes, k);
  }
  const std::string tr = field(a, "TR");
  const std::string prim = field(a, "PRIM");
  for (int n = 1; n <= kMaxColumns; ++n) {
    const std::string cell = field(a, numbered_field("C", n));
    if (row.is_title()) {
      row.columns[at(n)] = decode_column_definition(cell);
    } else {
      row.data.formulas[at(n)] = cell;
      row.data.result_types[at(n)] = column_letter(tr, n);
      // Any letter other than kDerived, a blank included, is read as kPrimary.
      row.data.marks[at(n)] = column_letter(prim, n) == kDerived ? kDerived : kPrimary;
    }
  }
  const int i = a.field_index("NB_UPD");
  row.counter = i < 0 ? 0 : static_cast<int>(a.get(i).num_or(0));
  return row;
}

void DRDB_WRITE(const RowBuffer& row) {
  xb::table::WorkArea& a = drdb();
  put(a, "CODS", row.statement);
  put(a, "CODR", row.row);
  put(a, "CODA", row.xml);
  put(a, "TITLU", make_title(row.title));
  put(a, "ATRT", make_title_attributes(row.attributes));
  put(a, "TIP", std::string(1, row.type));
  put(a, "FID", std::string(1, row.identical));
  for (int n = 1; n <= kMaxColumns; ++n) {
    put(a, numbered_field("C", n),
        row.is_title() ? encode_column_definition(row.columns[at(n)]) : row.data.formulas[at(n)]);
  }
  // A title row gets blank result types and fixed PRIM flags, so leftovers in the buffer's data
  // half never reach the record.
  put(a, "TR", row.is_title() ? std::string(kLettersWidth, ' ') : padded(row.data.result_types, kLettersWidth));
  put(a, "PRIM", row.is_title() ? title_row_primary_flags() : padded(row.data.marks, kLettersWidth));
}

bool take_title_columns(RowBuffer& row) {
  xb::table::WorkArea& a = drdb();
  const std::uint32_t recno = a.recno();
  // Cleared before the look-up, so a row without a title row does not keep the columns of an
  // earlier one. The flag, by contrast, stays as it was in that case.
  row.active = {};
  const bool found = SR_TDRDB(row.statement, row.row);
  if (found) {
    row.identical = flag(field(a, "FID"));
    for (int n = 1; n <= kMaxColumns; ++n) {
      // A column counts as active when the title row's definition of it is in use.
      row.active[at(n)] = decode_column_definition(field(a, numbered_field("C", n))).used();
    }
    a.go_to(recno);
  }
  return found;
}

void declare_row_variables(xb::PrivateFrame& frame) {
  for (const char* name : kNames) frame.declare(name);
}

void to_variables(const RowBuffer& row) {
  set("DRDB_CODS", Value(padded(row.statement, kCodeWidth)));
  set("DRDB_CODR", Value(padded(row.row, kCodeWidth)));
  set("DRDB_CODA", Value(padded(row.xml, 10)));
  // An xBase entry field takes its width from the value it edits, so texts are padded to full
  // width; an empty one would leave no room to type.
  for (int k = 1; k <= kTitleLines; ++k) {
    set(line_var(k, "TITLU"), Value(padded(row.title[at(k)], kTitleLineWidth)));
    set(line_var(k, "ATRT"), Value(padded(row.attributes[at(k)], 2)));
  }
  set("DRDB_TIP", Value(std::string(1, row.type)));
  set("DRDB_FID", Value(std::string(1, row.identical)));
  const bool title = row.is_title();
  set("DRDB_C", column_array([&](int n) {
        // The same variable serves both types: headings on a title row, formulas on a data row.
        return Value(title ? padded(row.columns[at(n)].heading, kHeadingWidth) : padded(row.data.formulas[at(n)], kCellWidth));
      }));
  set("DRDB_TR", column_array([&](int n) { return Value(std::string(1, column_letter(row.data.result_types, n))); }));
  set("DRDB_PRIM", Value(title ? title_row_primary_flags() : padded(row.data.marks, kLettersWidth)));
  set("DRDB_TP", column_array([&](int n) { return Value(std::string(1, row.columns[at(n)].type)); }));
  set("DRDB_LG", column_array([&](int n) { return Value::number(row.columns[at(n)].width, 0, 2); }));
  set("DRDB_LZ", column_array([&](int n) { return Value::number(row.columns[at(n)].decimals, 0, 1); }));
  set("DRDB_PR", column_array([&](int n) { return Value(padded(row.columns[at(n)].period, kPeriodWidth)); }));
  set("DRDB_ACOL", column_array([&](int n) {
        return Value(xb::make_array({Value(row.active[at(n)]), Value()}));
      }));
  set("DRDB_NB_UPD", Value(row.counter));
}

RowBuffer from_variables() {
  RowBuffer row;
  row.statement = get("DRDB_CODS").str_or();
  row.row = get("DRDB_CODR").str_or();
  row.xml = get("DRDB_CODA").str_or();
  for (int k = 1; k <= kTitleLines; ++k) {
    row.title[at(k)] = get(line_var(k, "TITLU")).str_or();
    row.attributes[at(k)] = get(line_var(k, "ATRT")).str_or();
  }
  // Read before the loop, since is_title decides there which half of the buffer is filled; the
  // other half keeps its defaults.
  row.type = first(get("DRDB_TIP").str_or(" "));
  row.identical = first(get("DRDB_FID").str_or("N"), 'N');
  const Value c = get("DRDB_C"), tr = get("DRDB_TR"), tp = get("DRDB_TP"), lg = get("DRDB_LG"),
              lz = get("DRDB_LZ"), pr = get("DRDB_PR"), acol = get("DRDB_ACOL");
  const std::string prim = get("DRDB_PRIM").str_or();
  for (int n = 1; n <= kMaxColumns; ++n) {
    const std::size_t i = at(n);
    const std::string text = element(c, n).str_or();
    if (row.is_title()) {
      ColumnDefinition& col = row.columns[i];
      // Headings lose their padding here, while formulas, codes and title lines come back as wide
      // as the form left them.
      col.heading = services::rtrim(text);
      col.type = first(element(tp, n).str_or(" "));
      col.width = static_cast<int>(element(lg, n).num_or(0));
      col.decimals = static_cast<int>(element(lz, n).num_or(0));
      col.period = padded(element(pr, n).str_or(), kPeriodWidth);
    } else {
      row.data.formulas[i] = text;
      row.data.result_types[i] = first(element(tr, n).str_or(" "));
      row.data.marks[i] = column_letter(prim, n) == kDerived ? kDerived : kPrimary;
    }
    const Value entry = element(acol, n);
    // An entry that is not an array leaves the column inactive.
    row.active[i] = entry.is_array() && element(entry, 1).logical_or(false);
  }
  row.counter = static_cast<int>(get("DRDB_NB_UPD").num_or(0));
  return row;
}

}  // namespace statements::rows
