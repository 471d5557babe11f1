/*
 * Works out headings, widths and column counts by plain arithmetic on the layout rows, keeping no
 * state between calls. For the browse, browse_headings makes one heading per column, and
 * choose_value_columns then spends the screen width on them from left to right, so a heading's
 * length is also its column's width. The row screen takes its column count from a single title row
 * instead and shortens its headings with row_heading.
 */
#include "statements/screens/values_layout.h"

#include <algorithm>
#include <cstdio>

#include "framework/ui/text.h"
#include "statement_tables/layout_cache.h"
#include "xbase/blanks.h"

namespace statements::screens::values {

namespace {

std::string centred(const std::string& text, int width) { return ui::H_PADC(xb::Value(text), width); }

}  // namespace

std::string column_number(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d", n);
  return buf;
}

std::string browse_heading(const xb::Array& rows, int n) {
  std::string heading;
  bool first = true;
  for (std::size_t i = 1; i <= rows.size(); ++i) {
    const LayoutRow row(rows.at1(i));
    if (!row.is_title()) continue;
    const LayoutTitleColumn column(row.column(n));
    if (first) {
      first = false;
      heading = xb::trim(column.heading());
      if (column.width() > 0) {
        if (heading.empty() || heading[0] == ';') {
          heading.clear();
        } else {
          // Without a ";" find gives npos and the minimum falls back to the width. "Total;lei" in
          // a width of 8 becomes "Total" centred in 8.
          heading = centred(heading.substr(0, std::min(heading.find(';'), static_cast<std::size_t>(column.width()))),
                            column.width());
        }
      }
      continue;
    }
    const int width = std::max(column.width(), static_cast<int>(heading.size()));
    // "Col." and the two-character number make six characters, hence the limit of 6.
    heading = centred(width >= 6 ? "Col." + column_number(n) : column_number(n), width);
  }
  return heading;
}

std::array<std::string, kMaxColumns> browse_headings(const xb::Array& rows) {
  std::array<std::string, kMaxColumns> out;
  for (int n = 1; n <= kMaxColumns; ++n) out[static_cast<std::size_t>(n - 1)] = browse_heading(rows, n);
  return out;
}

ValueColumns choose_value_columns(const std::array<std::string, kMaxColumns>& headings, int max_col) {
  ValueColumns out;
  int used = 6;
  for (int n = 1; n <= kMaxColumns; ++n) {
    const std::string& h = headings[static_cast<std::size_t>(n - 1)];
    if (h.empty()) continue;
    const int more = static_cast<int>(h.size()) + 3;
    // The first column that does not fit ends the list, even if a narrower one follows. With
    // max_col 79 and headings of 12, used goes 6, 21, 36, 51, 66; a fifth would make 81, so four
    // are shown and the 13 left are too few for a title. Three such columns leave 28 and a title
    // of 27.
    if (used + more > max_col) break;
    used += more;
    out.columns.push_back(n);
  }
  const int left = max_col - used;
  if (left >= 15) out.title_width = left - 1;
  return out;
}

int title_width(int max_col, bool atr) {
  const int width = std::min(200, max_col - 7);
  return std::max(1, atr ? width - 11 : width);
}

RowScreenColumns row_screen_columns(const xb::Array& rows, int title_row, int max_lines) {
  int count = kMaxColumns;
  if (title_row > 0 && static_cast<std::size_t>(title_row) <= rows.size()) {
    const LayoutRow row(rows.at1(static_cast<std::size_t>(title_row)));
    count = 0;
    while (count < kMaxColumns && LayoutTitleColumn(row.column(count + 1)).used()) ++count;
  }
  RowScreenColumns out;
  out.shown = count;
  if (count > max_lines) {
    // One line is given up for the notice: 15 columns on 10 lines show 9 and hide 6.
    out.shown = std::max(0, max_lines - 1);
    out.hidden = count - out.shown;
  }
  return out;
}

std::string row_heading(std::string_view heading) {
  const std::string_view line = heading.substr(0, heading.find(';'));
  return std::string(line.substr(0, 28));
}

}  // namespace statements::screens::values
