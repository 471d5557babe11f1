/*
 * Converts between screen positions and positions inside the active window by adding or
 * subtracting the origin row and column held in that window's slots. Nothing is cached: the window
 * is looked up again through active_or_end on each such call, so the results follow whichever
 * window is active. The centring helpers, the cursor shape and the value output work on the screen
 * alone and need no window.
 */
#include "framework/ui/coords.h"

#include "framework/ui/guards.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/term/output.h"
#include "xbase/term/term.h"

namespace ui {

namespace {

// Rounds down for negative n too: -3 gives -2, where -3 / 2 would give -1. H_WTOP meets this when
// the box is taller than the screen.
int floor_half(int n) { return n >= 0 ? n / 2 : (n - 1) / 2; }

int frame_width(const Window& w) { return w.framed() ? 1 : 0; }

}  // namespace

int H_ROW() {
  xb::CallFrame frame("H_ROW");
  return xb::screen().row() - active_or_end().num(Window::kOriginRow);
}

int H_COL() {
  xb::CallFrame frame("H_COL");
  return xb::screen().col() - active_or_end().num(Window::kOriginCol);
}

void H_SETPOS(std::optional<int> row, std::optional<int> col) {
  xb::CallFrame frame("H_SETPOS");
  const Window w = active_or_end();
  xb::Screen& s = xb::screen();
  // A missing coordinate is passed back as the absolute screen value, so the origin must not be
  // added to it.
  s.set_pos(row ? *row + w.num(Window::kOriginRow) : s.row(), col ? *col + w.num(Window::kOriginCol) : s.col());
}

int H_MAXROW() {
  xb::CallFrame frame("H_MAXROW");
  const Window w = active_or_end();
  // With bottom 20, origin row 6 and a frame, the last client row is 20 - 6 - 1 = 13.
  return w.bottom() - w.num(Window::kOriginRow) - frame_width(w);
}

int H_MAXCOL() {
  xb::CallFrame frame("H_MAXCOL");
  const Window w = active_or_end();
  return w.right() - w.num(Window::kOriginCol) - frame_width(w);
}

int H_SCREENROW(int row) {
  xb::CallFrame frame("H_SCREENROW");
  return row + active_or_end().num(Window::kOriginRow);
}

int H_SCREENCOL(int col) {
  xb::CallFrame frame("H_SCREENCOL");
  return col + active_or_end().num(Window::kOriginCol);
}

void H_SCREENOUT(const xb::Value& v, std::string_view picture) {
  ScreenDevice device;
  const xb::Screen& s = xb::screen();
  xb::say(s.row(), s.col(), v, picture);
}

int H_SETCURSOR(std::optional<int> shape) {
  xb::Screen& s = xb::screen();
  const int previous = s.cursor();
  if (shape) s.set_cursor(*shape);
  return previous;
}

int H_WTOP(int n) { return floor_half(xb::screen().max_row() + 1 - n); }
// For 10 rows on a 25-row screen the top is floor_half(15) = 7 and the bottom 16.
int H_WBOTTOM(int n) { return H_WTOP(n) + n - 1; }
int H_WLEFT(int n) { return floor_half(xb::screen().max_col() + 1 - n); }
int H_WRIGHT(int n) { return H_WLEFT(n) + n - 1; }

}  // namespace ui
