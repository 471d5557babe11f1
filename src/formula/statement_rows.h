// The statement tables as an export reads them: the stored texts of the
// current records of "drdb" and "rndb", title and data rows, and the value
// a stored cell text stands for in an exported column.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formula/exported_columns.h"
#include "xbase/date.h"
#include "xbase/table/workarea.h"
#include "xbase/value.h"

namespace formula::rows {

// The field's stored text ("" when the table has no such field).
std::string text_of(xb::table::WorkArea& a, std::string_view field);
// The area stands on a record of the statement.
bool on_statement(xb::table::WorkArea& a, const std::string& code);
// Positions the area on the statement's first record; false when none.
bool seek_statement(xb::table::WorkArea& a, const std::string& code);
bool is_title(xb::table::WorkArea& drdb);
// The stored text of the values record for an exported column.
std::string value_text(xb::table::WorkArea& rndb, const ExportedColumn& c);
// N: the number only when the text reads as one, the asterisks of a value
// that did not fit its column as they stand (see overflowed), else NIL; D:
// the date it holds (empty when none); other types: the text right-trimmed.
xb::Value cell_value(const std::string& text, const ExportedColumn& c);
// A stored N text that holds asterisks (with or without the decimal point)
// in place of a value too large for its column ("*****.**").
bool overflowed(const std::string& text);
// The journal line naming such a cell: "*** A001 rd 025 col 1: valoare
// prea mare (*****.**)".
std::string overflow_line(const std::string& code, const std::string& row, int column, const std::string& text);
// The bytes of an N field `width` wide with `decimals` decimals for a stored
// number text, digit for digit (no double on the way, so 18 significant
// digits stay as typed), rounded half away from zero to the decimals and
// right-aligned. Nothing when the text is not a plain decimal number;
// `too_wide` set (and nothing) when the number needs more than `width`.
std::optional<std::string> number_field_text(std::string_view text, int width, int decimals, bool& too_wide);
// "dd/mm/yyyy".
std::string date_text(xb::Date d);
// The same columns: count, names, types, widths and decimals.
bool same_layout(const std::vector<ExportedColumn>& a, const std::vector<ExportedColumn>& b);

}  // namespace formula::rows
