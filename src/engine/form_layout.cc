/*
 * Places record-screen fields in one forward pass, filling the first column and then the second,
 * and leaves the slot empty for a field that fits in neither.
 */
#include "engine/form_layout.h"

#include <algorithm>

namespace engine {

std::vector<std::optional<FormSlot>> form_layout(const std::vector<int>& widths, int rows, int max_col, bool wide) {
  rows = std::max(1, rows);
  const int n = static_cast<int>(widths.size());
  // With max_col 79 this is 40: the second column starts at 39, narrow is 15, and a single column
  // shows up to 54 characters.
  const int second = (max_col + 1) / 2;
  const int narrow = second - 25;
  const int display = n > rows && !wide ? narrow : max_col - 25;
  int second_top = 0;
  if (wide) {
    for (int i = 0; i < std::min(n, rows); ++i)
      if (widths[static_cast<std::size_t>(i)] > narrow) second_top = i + 1;
  }
  std::vector<std::optional<FormSlot>> out(widths.size());
  int row = 0;
  bool in_second = false;
  for (int i = 0; i < n; ++i) {
    if (!in_second && row >= rows) {
      in_second = true;
      row = second_top;
    }
    if (in_second && row >= rows) break;
    const int shown = std::max(1, std::min(widths[static_cast<std::size_t>(i)], in_second ? std::min(display, narrow) : display));
    out[static_cast<std::size_t>(i)] = FormSlot{row, in_second ? second - 1 : 0, shown};
    ++row;
  }
  return out;
}

}  // namespace engine
