// What the values window shows of a statement, computed from the layout
// cache alone (statement_tables/layout_cache.h) and the screen width; no
// table is read and nothing is drawn here.
//
//   browse_heading(rows, n)   the browse heading of column n: the first
//       title row gives its column n heading trimmed; when that column's
//       width is positive the heading is empty if it is empty or begins with
//       ";", else its text before the first ";" cut to the width and centred
//       in it (a width of 0 keeps the whole trimmed heading). Every further
//       title row widens it to the larger of its own column width and the
//       heading's length and makes it "Col." + the column number (STR(n,2),
//       " 1") centred in that width when it is at least 6, else the number
//       alone centred. No title row: empty (the column is not shown).
//   choose_value_columns      layout "C": from a used width of 6, each
//       column with a heading adds its length + 3 while the total stays
//       within the screen's last column; when 15 positions or more are left
//       after the last one, a title column of what is left minus one.
//   title_width               layouts "T" and "A": the title as wide as the
//       screen allows after the row code, at most 200; 11 narrower beside
//       " Atr.XML  ".
//   row_screen_columns        the columns of the row screen: those before
//       the first empty heading of the governing title row (all 15 without
//       one); past X_NRMAXCOL lines, X_NRMAXCOL - 1 of them and a line
//       telling how many are not shown.
//   row_heading               a column's heading on the row screen: its
//       first line (before any ";"), 28 characters.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "statement_tables/encodings.h"
#include "xbase/value.h"

namespace statements::screens::values {

// STR(n, 2): the column number right-aligned in two characters.
std::string column_number(int n);

std::string browse_heading(const xb::Array& rows, int n);
std::array<std::string, kMaxColumns> browse_headings(const xb::Array& rows);

struct ValueColumns {
  std::vector<int> columns;  // the columns shown, in order
  int title_width = 0;       // 0: no title column
};
ValueColumns choose_value_columns(const std::array<std::string, kMaxColumns>& headings, int max_col);

// Layout "T" (atr false) or "A" (atr true).
int title_width(int max_col, bool atr);

struct RowScreenColumns {
  int shown = 0;   // lines of columns 1..shown
  int hidden = 0;  // columns with no line (told by H_CSSAYA when > 0)
};
// `title_row`: the position of the governing title row in `rows` (0: none).
RowScreenColumns row_screen_columns(const xb::Array& rows, int title_row, int max_lines);

std::string row_heading(std::string_view heading);

}  // namespace statements::screens::values
