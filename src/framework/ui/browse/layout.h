// Where a browse stands on the screen: the rectangle completed from the
// given corners, the rows of headings, data and filter, and each visible
// column's offset from the client column.
//
// Bottom default MAXROW() - 2; data lines = bottom - top - 3, - 2 with a
// filter row, - 2 with a title; total width = the sum of (heading length + 1)
// over the visible columns; left default (MAXCOL() - total) / 2 rounded half
// away from zero, never below 0; right = the smaller of MAXCOL() and the
// larger of the given right and left + total. Columns past the right edge
// are clipped there.
#pragma once

#include <optional>
#include <vector>

#include "framework/ui/browse/browse_model.h"

namespace ui::browse {

struct Layout {
  int top = 0, left = 0, bottom = 0, right = 0;
  int heading_row = 0;     // the frame's inside starts here (after the title)
  int first_data_row = 0;
  int data_lines = 0;
  int filter_row = 0;      // 0 without a filter row
  int client_col = 0;      // left + 1
  std::vector<int> offsets;  // per column; -1 for hidden ones
};

Layout browse_layout(const std::vector<Column>& columns, bool filter_row, bool titled, std::optional<int> top,
                     std::optional<int> left, std::optional<int> bottom, std::optional<int> right, int max_row,
                     int max_col);

}  // namespace ui::browse
