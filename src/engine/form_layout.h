// Where the fields of an engine record screen go (pure).
//
// Each field takes one row of a column: the first column from inner column
// 0, the second from half the last screen column (to the nearest whole
// number) less one, `rows` rows each, counted from row 0. When the first
// column is full the next field goes to the second, when the second is
// full the rest are not shown. The inputs are shown at most as wide as the
// display width: the second column's start less 25 when there are more
// fields than rows and the layout is not the wide one, else the last
// column less 25.
// Wide layout (TIPL "m"): a field of the first column wider than the
// second column's start less 25 keeps its row across the screen, so the
// second column starts on the row below the last such field (row 0 when
// there is none). An input of the second column never runs past the
// form's right edge: it is shown at most the second column's start less 25
// wide.
#pragma once

#include <optional>
#include <vector>

namespace engine {

struct FormSlot {
  int row = 0;
  int column = 0;  // the label's inner column
  int width = 0;   // the input's shown width (at most the field's)
};

std::vector<std::optional<FormSlot>> form_layout(const std::vector<int>& widths, int rows, int max_col, bool wide);

}  // namespace engine
