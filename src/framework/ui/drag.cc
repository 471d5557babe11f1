// Dragging a window with the mouse (H_MOVEWINDOW).
#include <algorithm>

#include "framework/ui/drivers.h"
#include "framework/ui/messages.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/term/image_value.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui {

namespace {

// The rectangle the saved area covers (flag "O" adds a row and a column).
struct Extent {
  int top, left, bottom, right;
};

Extent area_of(const Window& w) {
  const int extra = w.with_shadow_room(xb::screen().max_col()) ? 1 : 0;
  return {w.top(), w.left(), w.bottom() + extra, w.right() + extra};
}

// A slot that holds no number is left alone, so an unset origin stays unset.
void shift_slot(Window& w, Window::Slot s, int by) {
  if (w.at(s).is_number()) w.put(s, Value(w.num(s) + by));
}

// The order matters: copy the window, put back what it covered, move its coordinates, save what
// lies under the new place, then paint the copy there. Saving earlier would catch the window's own
// old image.
void move_by(Window& w, int dr, int dc, const Value& moved) {
  xb::Screen& s = xb::screen();
  const xb::ScreenImage image = s.save(w.top(), w.left(), w.bottom(), w.right());
  if (const xb::ScreenImage* under = xb::image_of(w.at(Window::kSavedArea))) {
    const Extent e = area_of(w);
    s.restore(e.top, e.left, *under, e.bottom - e.top + 1, e.right - e.left + 1);
  }
  w.set_rect(w.top() + dr, w.left() + dc, w.bottom() + dr, w.right() + dc);
  shift_slot(w, Window::kOriginRow, dr);
  shift_slot(w, Window::kOriginCol, dc);
  const Value zones = w.zones();
  for (std::size_t i = 1; i <= length(zones); ++i) {
    MouseZone z(element(zones, i));
    // Zones on the bottom bar belong to the screen's last row, which does not move with the
    // window.
    if (!z.on_bottom_bar(s.max_row())) z.shift(dr, dc);
  }
  // The block runs with the new coordinates already set, while the window is off the screen;
  // whatever it draws there is part of the background saved next.
  if (moved.is_block()) xb::eval(moved, {w.value(), Value(dr), Value(dc)});
  const Extent e = area_of(w);
  w.put(Window::kSavedArea, xb::image_value(s.save(e.top, e.left, e.bottom, e.right)));
  s.restore(w.top(), w.left(), image);
  // The cursor travels with the window, so its relative position is unchanged.
  s.set_pos(s.row() + dr, s.col() + dc);
}

}  // namespace

bool H_MOVEWINDOW(const Value& value, const Value& moved) {
  xb::CallFrame frame("H_MOVEWINDOW");
  Window w(value);
  xb::Keyboard& kb = xb::keyboard();
  const int max_row = xb::screen().max_row(), max_col = xb::screen().max_col();
  const int mask = xb::key::kMaskAll & ~xb::key::kMaskRightUp;
  while (kb.left_down()) {
    // The pointer is read before the wait, and the move is the difference after it, so each step
    // is relative to the last one and not to where the drag began.
    const int row = kb.mouse_row(), col = kb.mouse_col();
    const int code = kb.inkey(0.0, mask);
    if (code == xb::key::kLeftUp) break;
    if (code != xb::key::kMouseMove) {
      H_BEEPKEY(false);  // a key, another button or the wheel means nothing here
      continue;
    }
    if (!kb.left_down()) break;
    // The bounds are the free rows on either side: with max_row 24 and bottom 20, the window can
    // go down by at most 24 - 1 - 20 = 3.
    const int dr = std::clamp(kb.mouse_row() - row, -w.top(), max_row - 1 - w.bottom());
    const int dc = std::clamp(kb.mouse_col() - col, -w.left(), max_col - w.right());
    if (dr != 0 || dc != 0) move_by(w, dr, dc, moved);
  }
  return true;
}

}  // namespace ui
