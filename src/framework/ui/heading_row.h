// The heading row of a framed window of columns (the list window, the table
// browse): each heading in colour slot 5 at its column, a vertical line
// between neighbouring headings, and a single-line separator below the
// headings, with junctions where the vertical lines meet the separator and
// the line above (the title underline or the top border).
#pragma once

#include <string>
#include <vector>

#include "framework/ui/records.h"

namespace ui {

struct HeadingCell {
  int offset = 0;  // from the window's client column
  std::string text;
};

// Paints the headings on `row` (the separator goes on row + 1).
void paint_heading_row(const Window& w, int row, const std::vector<HeadingCell>& cells);

// What a redrawn frame covers again, in the current colour: the separator's
// ends (the left and right tees of the junction set, in the frame's order
// top, right, bottom, left) and the junctions of the vertical lines with
// the line above and the separator.
void paint_heading_joints(const Window& w, int row, const std::vector<HeadingCell>& cells,
                          std::string_view junctions);

}  // namespace ui
