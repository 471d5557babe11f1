#include "framework/ui/heading_row.h"

#include "framework/ui/palette.h"
#include "xbase/term/term.h"

namespace ui {

namespace {

constexpr unsigned char kDown = 0xC2;      // the line above meets a vertical line
constexpr unsigned char kUp = 0xC1;        // the separator meets a vertical line
constexpr unsigned char kLeftTee = 0xC3;
constexpr unsigned char kRightTee = 0xB4;

}  // namespace

void paint_heading_row(const Window& w, int row, const std::vector<HeadingCell>& cells) {
  xb::Screen& s = xb::screen();
  const int col = w.num(Window::kOriginCol);
  const int previous = H_SETCOLOR(kBright);
  for (const HeadingCell& c : cells) s.put(row, col + c.offset, c.text, s.attr());
  H_SETCOLOR(kBorder);
  s.fill(row + 1, w.left(), row + 1, w.right(), kLine, s.attr());
  s.put(row + 1, w.left(), kLeftTee, s.attr());
  s.put(row + 1, w.right(), kRightTee, s.attr());
  for (std::size_t i = 1; i < cells.size(); ++i) {
    const int x = col + cells[i].offset - 1;
    s.put(row, x, kVertical, s.attr());
    s.put(row + 1, x, kUp, s.attr());
    s.put(row - 1, x, kDown, s.attr());
  }
  H_SETCOLOR(previous);
}

}  // namespace ui
