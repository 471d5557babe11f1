/*
 * Reads cells and row ranges of the open "rndb" area by seeking a combined statement and row key
 * and turning raw field text into numbers. A ValuesReader borrows an area that other code also
 * uses, so it saves the area's position on construction and puts it back on destruction.
 * current_row and current_cell read whatever record the area stands on, so a successful seek_row
 * or a for_each_in_range visit has to come first. CIT wraps one reader per call and hands the
 * collected codes to the caller whether the read succeeds or raises.
 */
#include "formula/values_table.h"
#include "xbase/blanks.h"

#include <cmath>
#include <cstdio>

#include "formula/formula_error.h"
#include "statement_tables/encodings.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/areas.h"

namespace formula {
namespace {

constexpr std::string_view kValuesAlias = "rndb";

xb::table::WorkArea& values_area() { return xb::table::aliased_table(kValuesAlias); }

// The check is made once here, so that the later raw() calls on CODS and CODR can use the stored
// indexes without testing them.
int field_or_fail(xb::table::WorkArea& area, std::string_view name) {
  const int index = area.field_index(name);
  if (index < 0) {
    xb::Error e = xb::Error::generic(xb::ErrorCode::NoVar, "BASE", 1003, "Values table without field");
    e.operation = std::string(name);
    e.filename = area.path();
    xb::raise_fatal(std::move(e));
  }
  return index;
}

using xb::trimmed;

std::string row_error_text(std::string_view statement, std::string_view row) {
  return "st " + std::string(statement) + " rd " + std::string(row);
}

}  // namespace

std::string code_text(const xb::Value& code) {
  const xb::Value& v = code.deref();
  if (v.is_string()) return v.str();
  if (v.is_number()) return xb::number_text(v.number());
  return {};
}

std::string code_text(double number) {
  // The bound keeps the cast within long long and excludes infinities; 3.0 gives "3", while 2.5
  // falls through to the 15-digit form and gives "2.5".
  if (std::trunc(number) == number && std::fabs(number) < 1e15) {
    return std::to_string(static_cast<long long>(number));
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", number);
  return buffer;
}

double column_number(std::string_view code) { return xb::val(code).num(); }

// Members are initialized in declaration order: the area first, then its record and order, and
// only the body changes the order. If a field is missing, the order is therefore still untouched,
// which matters because the destructor does not run after a failed constructor.
ValuesReader::ValuesReader()
    : area_(values_area()),
      deleted_hidden_(xb::rt().settings.deleted, true),
      saved_record_(area_.recno()),
      saved_order_(area_.order()),
      cods_(field_or_fail(area_, "CODS")),
      codr_(field_or_fail(area_, "CODR")) {
  area_.set_order(1);
}

ValuesReader::~ValuesReader() {
  area_.set_order(saved_order_);
  if (moved_) area_.go_to(saved_record_);
}

bool ValuesReader::seek_row(std::string_view statement, std::string_view row) {
  // Set before the seek, so the destructor restores the record even when the seek finds nothing or
  // throws.
  moved_ = true;
  return area_.seek(xb::Value(statements::rndb_key(statement, row)));
}

int ValuesReader::for_each_in_range(std::string_view statement, std::string_view a, std::string_view b,
                                    const std::function<void()>& visit) {
  const std::string key_a = statements::rndb_key(statement, a);
  const std::string key_b = statements::rndb_key(statement, b);
  // Both keys share the statement, so the row part decides: for rows "9" and "10" the lower is
  // "10", as "1" sorts before "9".
  const bool a_lower = key_a <= key_b;
  const std::string_view lower = a_lower ? a : b;
  const std::string_view higher = a_lower ? b : a;
  const std::string& higher_key = a_lower ? key_b : key_a;
  if (!seek_row(statement, higher)) raise_formula_error(error_code::kNoRow, row_error_text(statement, higher));
  // Sought last because the walk starts from the record this seek leaves; in the opposite order it
  // would start at the higher row.
  if (!seek_row(statement, lower)) raise_formula_error(error_code::kNoRow, row_error_text(statement, lower));
  int count = 0;
  std::string key;
  for (; !area_.eof(); area_.skip(1)) {
    key.assign(area_.raw(cods_));
    key.append(area_.raw(codr_));
    if (key > higher_key) break;
    // The walk goes on from the area's current record, so `visit` must not move it. An empty
    // `visit` just counts.
    if (visit) visit();
    ++count;
  }
  return count;
}

std::string ValuesReader::current_row() const { return std::string(trimmed(area_.raw(codr_))); }

int ValuesReader::column_field(std::string_view column) {
  // Earlier lookups are kept, including -1 for a missing column, so reading one column over many
  // rows resolves its name once. "3" becomes field "C03" and "12" becomes "C12".
  for (const auto& [text, index] : fields_) {
    if (text == column) return index;
  }
  // "C" + the column padded on the left with "0" to two characters; a
  // longer column names no field of the table.
  const std::string_view code = trimmed(column);
  int index = -1;
  if (!code.empty() && code.size() <= 2) {
    std::string name = "C";
    if (code.size() == 1) name += '0';
    name += code;
    index = area_.field_index(name);
  }
  fields_.emplace_back(std::string(column), index);
  return index;
}

// `statement` and `row` serve the error text alone; they do not position the area.
double ValuesReader::current_cell(std::string_view statement, std::string_view row, std::string_view column,
                                  std::vector<int>* codes) {
  const int index = column_field(column);
  if (index < 0) {
    raise_formula_error(error_code::kNoColumn, row_error_text(statement, row) + " col " + std::string(column));
  }
  const std::string_view text = area_.raw(index);
  int code = error_code::kCellRead;
  double value = 0;
  if (trimmed(text).empty()) {
    code = error_code::kEmptyCell;
  } else if (!xb::is_numeric_text(text)) {
    code = error_code::kNotNumeric;
  } else {
    value = xb::val(text).num();
  }
  if (codes) codes->push_back(code);
  return value;
}

double ValuesReader::cell(std::string_view statement, std::string_view row, std::string_view column,
                          std::vector<int>* codes) {
  if (!seek_row(statement, row)) {
    // Recorded before raising, since CIT copies the codes out while the error passes through it.
    if (codes) codes->push_back(error_code::kNoRow);
    raise_formula_error(error_code::kNoRow, row_error_text(statement, row));
  }
  return current_cell(statement, row, column, codes);
}

double CIT(const xb::Value& statement, const xb::Value& row, const xb::Value& column, const xb::Value& codes) {
  xb::VariableStore& vars = xb::rt().vars;
  const std::string s = code_text(statement.deref().is_nil() ? vars.get("XB_SIT") : statement);
  const std::string r = code_text(row.deref().is_nil() ? vars.get("XB_RIND") : row);
  const std::string c = code_text(column.deref().is_nil() ? vars.get("XB_COL") : column);
  const xb::Value& list = codes.deref();
  std::vector<int> recorded;
  double value = 0;
  try {
    // The reader lives inside the try block, so the area is already restored when the codes are
    // appended or the error is rethrown.
    ValuesReader reader;
    value = reader.cell(s, r, c, list.is_array() ? &recorded : nullptr);
  } catch (const xb::Break&) {
    if (list.is_array()) {
      for (int code : recorded) list.arr().items.emplace_back(code);
    }
    throw;
  }
  if (list.is_array()) {
    for (int code : recorded) list.arr().items.emplace_back(code);
  }
  return value;
}

}  // namespace formula
