/*
 * Builds the list of mouse zones for a browse and translates a mouse position back into a line or
 * column number. add_browse_zones must have run with the same layout before the two lookups,
 * because they ask H_MZONE for the "L" and "F" zones it stored in the window.
 */
#include "framework/ui/browse/zones.h"

#include "framework/ui/mouse.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/term.h"

namespace ui::browse {

namespace {

using xb::Value;

// The last screen column of visible column i's filter cell.
int cell_end(const std::vector<int>& offsets, std::size_t i, const Layout& l) {
  // Hidden columns have a negative offset and are passed over. With client_col 1 and the next
  // visible offset 12, that column starts at 13, 12 is the gap, and this cell ends at 11.
  for (std::size_t j = i + 1; j < offsets.size(); ++j) {
    if (offsets[j] >= 0) return std::min(l.client_col + offsets[j] - 2, l.right - 1);
  }
  return l.right - 1;
}

}  // namespace

void add_browse_zones(Window w, const std::vector<Column>& columns, const Layout& l, bool under_menu) {
  w.put(Window::kZones, Value(xb::make_array()));
  // Taken after the new array is stored, so the zones pushed below land in the window's own list.
  auto& zones = w.zones().arr().items;
  if (l.data_lines > 0) {
    zones.push_back(MouseZone::make("L", l.first_data_row, l.client_col, l.first_data_row + l.data_lines - 1,
                                    l.right - 1, Value())
                        .value());
  }
  if (l.filter_row != 0) {
    for (std::size_t i = 0; i < columns.size() && i < l.offsets.size(); ++i) {
      if (l.offsets[i] < 0 || !columns[i].selectable()) continue;
      const int left = l.client_col + l.offsets[i];
      const int right = cell_end(l.offsets, i, l);
      // A column that starts at or beyond the right border has no cell to click.
      if (left > right) continue;
      zones.push_back(
          MouseZone::make("F", l.filter_row - 1, left, l.filter_row + 1, right, Value(static_cast<int>(i + 1)))
              .value());
    }
  }
  add_close_mark_zone(w);
  auto buttons = xb::make_array();
  auto add = [&buttons](const char* id, const char* label) {
    buttons->items.push_back(make_record({Value(id), Value(label)}));
  };
  add("?", "Help");
  if (l.filter_row != 0) add("h", "F1");
  add("f", "Fx");
  for (auto [id, label] : {std::pair{"A", "|<"}, {"U", "<<"}, {"u", "<"}, {"d", ">"}, {"D", ">>"}, {"Z", ">|"}}) {
    add(id, label);
  }
  if (!under_menu) add("S", "Enter");
  add("x", "Esc");
  H_BLD24MZONES(w.zones(), Value(buttons));
}

int data_line_at_mouse(const Window& w, const Layout& l) {
  if (!H_MZONE(w.value(), "L").has_value()) return 0;
  return xb::keyboard().mouse_row() - l.first_data_row + 1;
}

int filter_column_at_mouse(const Window& w) {
  const std::optional<ZoneHit> hit = H_MZONE(w.value(), "F");
  // Column numbers start at 1 and count hidden columns too, which leaves 0 free for "none".
  return hit ? static_cast<int>(hit->zone.cargo().int_or(0)) : 0;
}

}  // namespace ui::browse
