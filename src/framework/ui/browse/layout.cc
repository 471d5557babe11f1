/*
 * Works out a browse's rectangle, rows and column offsets by arithmetic alone, drawing nothing.
 */
#include "framework/ui/browse/layout.h"

#include <algorithm>
#include <cmath>

namespace ui::browse {

Layout browse_layout(const std::vector<Column>& columns, bool filter_row, bool titled, std::optional<int> top,
                     std::optional<int> left, std::optional<int> bottom, std::optional<int> right, int max_row,
                     int max_col) {
  Layout l;
  int total = 0;
  for (const Column& c : columns) {
    // The offset is taken before the width is added: headings of 5 and 3 characters stand at 0 and
    // 6.
    l.offsets.push_back(c.hidden() ? -1 : total);
    if (!c.hidden()) total += static_cast<int>(c.heading.size()) + 1;
  }
  l.top = top.value_or(0);
  l.bottom = bottom.value_or(max_row - 2);
  l.left = left ? *left : static_cast<int>(std::lround((max_col - total) / 2.0));
  l.left = std::max(0, l.left);
  l.right = std::min(max_col, std::max(right.value_or(0), l.left + total));
  l.heading_row = l.top + 1 + (titled ? 2 : 0);
  l.first_data_row = l.heading_row + 2;
  // Top 0, bottom 22, with title and filter row, gives 15 lines: rows 5 to 19, with the filter on
  // 21.
  l.data_lines = l.bottom - l.top - 3 - (filter_row ? 2 : 0) - (titled ? 2 : 0);
  l.filter_row = filter_row ? l.bottom - 1 : 0;
  l.client_col = l.left + 1;
  return l;
}

}  // namespace ui::browse
