// The rules of the row-description editor that need no screen and no table:
// the checks of a title row's columns, of a data row's formulas and result
// types, the identical-formulas fill of a data row, and where a title row
// may stand among the statement's rows in key order.
//
// Every check returns the message the editor shows on the bottom row, or an
// empty text when the value is acceptable. Codes are compared padded to
// four characters; period names trimmed of trailing blanks.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "statement_tables/encodings.h"

namespace statements::rows {

// ---------------------------------------------------------------------------
// Title row columns.

// The type of a column: blank when the heading is empty, else N, D, C or T.
std::string column_type_message(std::string_view heading, char type);
// Width and decimals of a column: for type "N" the width must exceed the
// decimals (any other type keeps decimals 0).
std::string width_decimals_message(char type, int width, int decimals);
// The period: empty with an empty heading; otherwise one of the non-empty
// period names of the group.
std::string period_message(std::string_view heading, std::string_view period,
                           const std::vector<std::string>& periods);
// The whole title row on acceptance: no empty heading before a filled one.
std::string headings_message(const std::array<std::string, kMaxColumns>& headings);
// The non-empty period names of a group (CP01..CP15, trailing blanks off).
std::vector<std::string> named_periods(const std::array<std::string, kMaxColumns>& group_periods);

// Width and decimals a type fixes: "D" is 8 and 0; any type but "N" has
// decimals 0. The width is kept otherwise.
void fix_width_decimals(char type, int& width, int& decimals);

// ---------------------------------------------------------------------------
// Both kinds of rows.

// An attribute pair of a title line: each character blank or B, I, U, 1-4.
std::string attribute_pair_message(std::string_view pair);
// The identical-formulas flag: "D" or "N".
std::string identical_flag_message(std::string_view flag);

// ---------------------------------------------------------------------------
// Data row formulas.

struct FormulaCheck {
  std::string message;    // empty: accepted
  char mark = kPrimary;   // PRIM of the column: kPrimary or kDerived
};

// An empty formula is accepted and primary. A bracketed expression is only
// compiled ("Eroare de sintaxa !"), derived when it calls the cell reader;
// any other text is checked by the formula language, trimmed.
FormulaCheck check_formula(std::string_view formula);

// The result type: blank or "!", and "M" only on a derived column.
std::string result_type_message(char result_type, char mark);

// The 15 columns of a data row as the form edits them.
struct DataColumns {
  std::array<std::string, kMaxColumns> formulas;
  std::string result_types = std::string(kLettersWidth, ' ');
  std::string marks = std::string(kLettersWidth, kPrimary);
};

// Which columns a title row makes active: those with a heading.
using ActiveColumns = std::array<bool, kMaxColumns>;

// Fills the columns by the title row's flag over all 15 columns: with
// identical formulas every active column takes column 1's formula, result
// type and mark; every inactive column is emptied (blank formula, result
// type blank, primary) in both cases.
void fill_columns(DataColumns& columns, const ActiveColumns& active, bool identical);

// ---------------------------------------------------------------------------
// Where a title row may stand.

// One row description of a statement, as it stands in key order.
struct RowKey {
  std::string code;  // CODR
  char type = kTitleRow;
  friend bool operator==(const RowKey& a, const RowKey& b);
};

// The check of a title row's code `code` among the statement's rows (in key
// order). `old_code` is the code the row was read with when editing (none
// when adding). When the old title row governed data rows, the data row
// that follows it must stay the one that follows it under the new code;
// otherwise the row that follows the new code must not be a data row.
std::string title_code_message(const std::vector<RowKey>& rows, std::string_view code,
                               const std::optional<std::string>& old_code);

// Whether the title row `code` is followed in key order by a data row it
// governs (delete rule 1).
bool governs_data_rows(const std::vector<RowKey>& rows, std::string_view code);

}  // namespace statements::rows
