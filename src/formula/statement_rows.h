// The statement tables as an export reads them: the stored texts of the
// current records of "drdb" and "rndb", title and data rows, and the value
// a stored cell text stands for in an exported column.
#pragma once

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
// N: the number only when the text reads as one (else NIL); D: the date it
// holds (empty when none); other types: the text right-trimmed.
xb::Value cell_value(const std::string& text, const ExportedColumn& c);
// "dd/mm/yyyy".
std::string date_text(xb::Date d);
// The same columns: count, names, types, widths and decimals.
bool same_layout(const std::vector<ExportedColumn>& a, const std::vector<ExportedColumn>& b);

}  // namespace formula::rows
