// Painting a browse from its model: the frame with its title, headings and
// separators, the data lines (the current one highlighted) and the filter
// row. Every value and filter text is cut to its heading's width and clipped
// at the right edge; before every visible column but the first, each data
// line shows "*" for a deleted record.
#pragma once

#include <string>
#include <vector>

#include "framework/ui/browse/browse_model.h"
#include "framework/ui/browse/layout.h"

namespace ui::browse {

// The box and the title (a browse outside a window); then paint_headings.
void paint_frame(BrowseModel& m, const Layout& l, const std::string& title);
// The heading row, the separators with their junctions.
void paint_headings(const std::vector<Column>& columns, const Layout& l);
// What a window's frame covers of the browse, drawn again over a frame just
// drawn, in the frame's colour: the column junctions on the top border and
// the ends of the separators.
void paint_frame_junctions(const std::vector<Column>& columns, const Layout& l);
// The data lines as the model holds them (what each showed when the set
// was read); reads no record.
void paint_lines(BrowseModel& m, const Layout& l);
// One data line (from 1) as the model holds it, highlighted or plain.
void paint_line(BrowseModel& m, const Layout& l, int line, bool highlighted);
// The filter row and the order marker above the order column's cell; the
// cursor stands after the current column's text.
void paint_filter_row(BrowseModel& m, const Layout& l);

}  // namespace ui::browse
