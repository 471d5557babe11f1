// The browse's mouse zones: "L" over the data lines, "F" over the filter
// cell of each selectable visible column (the separator above it, the
// filter row and the border below, from the column's offset to two columns
// before the next visible column, or to right - 1 for the last; its cargo is
// the column's number), the close mark and the bottom-bar buttons
// {? Help}, {h F1} (with a filter row), {f Fx}, {A |<}, {U <<}, {u <},
// {d >}, {D >>}, {Z >|}, {S Enter} (not under the menu bar), {x Esc}.
#pragma once

#include <vector>

#include "framework/ui/browse/browse_model.h"
#include "framework/ui/browse/layout.h"
#include "framework/ui/records.h"

namespace ui::browse {

// Replaces the window's zone list.
void add_browse_zones(Window w, const std::vector<Column>& columns, const Layout& l, bool under_menu);

// The data line (from 1) under the mouse, 0 when it is not on the "L" zone.
int data_line_at_mouse(const Window& w, const Layout& l);

// The column whose "F" zone holds the mouse, 0 for none.
int filter_column_at_mouse(const Window& w);

}  // namespace ui::browse
