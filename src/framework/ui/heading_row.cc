/*
 * Paints a row of headings with a separator line below and vertical lines between the cells. The
 * lines are drawn first and the joints over them, as the separator would otherwise wipe the joints
 * out. The joints use the colour in force, so the border colour stays selected until they are
 * done.
 */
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
  // The first cell has no line before it; a cell at offset 10 has its line at offset 9.
  for (std::size_t i = 1; i < cells.size(); ++i) s.put(row, col + cells[i].offset - 1, kVertical, s.attr());
  const char tees[] = {' ', static_cast<char>(kRightTee), ' ', static_cast<char>(kLeftTee)};
  paint_heading_joints(w, row, cells, std::string_view(tees, 4));
  H_SETCOLOR(previous);
}

void paint_heading_joints(const Window& w, int row, const std::vector<HeadingCell>& cells,
                          std::string_view junctions) {
  xb::Screen& s = xb::screen();
  const int col = w.num(Window::kOriginCol);
  // With fewer than 4 characters the separator's ends stay as they are.
  if (junctions.size() >= 4) {
    s.put(row + 1, w.left(), static_cast<unsigned char>(junctions[3]), s.attr());
    s.put(row + 1, w.right(), static_cast<unsigned char>(junctions[1]), s.attr());
  }
  for (std::size_t i = 1; i < cells.size(); ++i) {
    const int x = col + cells[i].offset - 1;
    s.put(row + 1, x, kUp, s.attr());
    s.put(row - 1, x, kDown, s.attr());
  }
}

}  // namespace ui
