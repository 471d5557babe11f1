// Reading the statement values table (alias "rndb", key CODS + CODR) for
// formulas: one cell as a number (CIT), and rows by key or by a range of
// row codes in key order.
//
// A ValuesReader works on the open "rndb" area for its lifetime: it reads
// in order 1 with deleted records hidden, and when it ends (also through an
// exception, such as a raised formula error) the area is back on the
// record and order it had, and SET DELETED is as it was. It takes no lock:
// extraction holds the table's file lock while it evaluates. The area must
// stay open while the reader lives. Not copyable.
//
// Row and statement codes are compared as they stand in the key: padded
// with blanks (or cut) to four characters, byte by byte, so row ranges
// follow text order ("rd 9 la 10" runs from row 10 up to row 9).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/setting_guard.h"
#include "xbase/table/workarea.h"
#include "xbase/value.h"

namespace formula {

// A row or column code as a formula or a stored expression gives it: a text
// as it is, a number as its trimmed decimal form ("3"), anything else "".
// XB_COL, CIT's arguments and the numbered columns of ranges all go
// through this one conversion.
std::string code_text(const xb::Value& code);
std::string code_text(double number);

// The numeric value of a column code (VAL), for column ranges.
double column_number(std::string_view code);

class ValuesReader {
 public:
  // Raises the runtime's "alias does not exist" error when "rndb" is not
  // open.
  ValuesReader();
  ~ValuesReader();
  ValuesReader(const ValuesReader&) = delete;
  ValuesReader& operator=(const ValuesReader&) = delete;

  // Positions on the row's record; false when the statement has no such row.
  bool seek_row(std::string_view statement, std::string_view row);

  // Visits the rows from the lower to the higher of two row codes,
  // inclusive, in key order (one row when both are equal), calling `visit`
  // with the reader on each; returns how many. The higher and then the
  // lower must exist, else {11, "st S rd code"} is raised naming the missing
  // one as written.
  int for_each_in_range(std::string_view statement, std::string_view a, std::string_view b,
                        const std::function<void()>& visit = {});

  // The row code of the current record, trimmed.
  std::string current_row() const;

  // The cell of `column` in the current record as a number. Records in
  // `codes` (when given) 1 for an empty cell, 2 for a text that is not a
  // number (both read 0), else 0. A column without a field in the table
  // raises {12, "st S rd R col C"} with the statement and row given.
  double current_cell(std::string_view statement, std::string_view row, std::string_view column,
                      std::vector<int>* codes);

  // CIT: seek_row, then current_cell. A missing row records 11 in `codes`
  // and raises {11, "st S rd R"}.
  double cell(std::string_view statement, std::string_view row, std::string_view column, std::vector<int>* codes);

  // How many fields the values table has: more distinct columns than this
  // cannot all exist.
  int field_count() const { return static_cast<int>(area_.fields().size()); }

 private:
  int column_field(std::string_view column);

  xb::table::WorkArea& area_;
  xb::SettingGuard<bool> deleted_hidden_;
  std::uint32_t saved_record_;
  int saved_order_;
  bool moved_ = false;
  int cods_;
  int codr_;
  std::vector<std::pair<std::string, int>> fields_;  // column text -> field index (-1: none)
};

// CIT for stored expressions and C++ callers: the value of one cell. An
// omitted (NIL) statement, row or column is taken from XB_SIT, XB_RIND and
// XB_COL. Codes go only to `codes` when it is given (an array, which gets
// the plain code numbers appended).
double CIT(const xb::Value& statement, const xb::Value& row, const xb::Value& column, const xb::Value& codes = {});

}  // namespace formula
