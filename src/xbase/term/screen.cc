/*
 * Holds the cell grid row after row in one vector and carries out drawing, scrolling, saving and
 * restoring on it. Drawing is clipped before it reaches the private at(), which checks no bounds,
 * and ends in changed(), which raises the version that Term::flush compares to decide whether to
 * present the screen. Calls that find the state already as asked return early and leave the
 * version alone.
 */
#include "xbase/term/screen.h"

#include <algorithm>
#include <utility>

namespace xb {

Cell ScreenImage::at(int r, int c) const {
  if (r < 0 || c < 0 || r >= rows_ || c >= cols_) return Cell{};
  return cells_[static_cast<std::size_t>(r * cols_ + c)];
}

void ScreenImage::set(int r, int c, Cell cell) {
  if (r < 0 || c < 0 || r >= rows_ || c >= cols_) return;
  cells_[static_cast<std::size_t>(r * cols_ + c)] = cell;
}

// Both sizes are raised to at least 1, and cells_ can use them because rows_ and cols_ are
// declared, and so initialised, before it.
Screen::Screen(int rows, int cols)
    : rows_(std::max(rows, 1)), cols_(std::max(cols, 1)), cells_(static_cast<std::size_t>(rows_ * cols_)) {}

void Screen::resize(int rows, int cols) {
  rows = std::max(rows, 1);
  cols = std::max(cols, 1);
  if (rows == rows_ && cols == cols_) return;
  std::vector<Cell> cells(static_cast<std::size_t>(rows * cols));
  for (int r = 0; r < std::min(rows, rows_); ++r) {
    // at() still computes with the old cols_, so the members may change only after this copy.
    // Going from 80 to 100 columns, cell (1, 0) moves from index 80 to index 100.
    for (int c = 0; c < std::min(cols, cols_); ++c) cells[static_cast<std::size_t>(r * cols + c)] = at(r, c);
  }
  cells_ = std::move(cells);
  rows_ = rows;
  cols_ = cols;
  changed();
}

Cell Screen::cell(int r, int c) const {
  if (!contains(r, c)) return Cell{};
  return cells_[static_cast<std::size_t>(r * cols_ + c)];
}

void Screen::set_pos(int r, int c) {
  if (r == row_ && c == col_) return;
  row_ = r;
  col_ = c;
  changed();
}

void Screen::set_cursor(int shape) {
  if (shape == cursor_) return;
  cursor_ = shape;
  changed();
}

void Screen::select_color(int slot) {
  // A slot out of range is ignored and the previous one stays. Cells already drawn keep their
  // attributes, so the version does not change.
  if (slot >= 0 && slot < kColorSlots) slot_ = slot;
}

void Screen::put(int r, int c, std::string_view bytes, Attr a) {
  if (r < 0 || r >= rows_) return;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const long col = c + static_cast<long>(i);
    if (col >= cols_) break;
    // Bytes left of the screen are skipped but still take up their columns: "abcd" put at column
    // -2 shows "cd" in columns 0 and 1.
    if (col < 0) continue;
    at(r, static_cast<int>(col)) = Cell{static_cast<unsigned char>(bytes[i]), a};
  }
  changed();
}

void Screen::put(int r, int c, unsigned char ch, Attr a) {
  if (!contains(r, c)) return;
  at(r, c) = Cell{ch, a};
  changed();
}

void Screen::set_attr(int r, int c, Attr a) {
  if (!contains(r, c)) return;
  at(r, c).attr = a;
  changed();
}

void Screen::write(std::string_view bytes, Attr a) {
  put(row_, col_, bytes, a);
  // The cursor moves by the full length even where put() clipped the text, and it does not wrap:
  // five bytes written at column 78 of 80 show two and leave the cursor at 83. The cap keeps the
  // length of a huge text within an int.
  col_ += static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
  changed();
}

void Screen::fill(int top, int left, int bottom, int right, unsigned char ch, Attr a) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, rows_ - 1);
  right = std::min(right, cols_ - 1);
  // A rectangle that is reversed or wholly off the screen leaves these loops with nothing to do.
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) at(r, c) = Cell{ch, a};
  }
  changed();
}

void Screen::box(int top, int left, int bottom, int right, std::string_view frame, Attr a) {
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  auto part = [&](std::size_t i) -> unsigned char {
    // A frame shorter than eight bytes draws blanks for its missing parts.
    return i < frame.size() ? static_cast<unsigned char>(frame[i]) : ' ';
  };
  // Tested before the one-column case, so a box of a single cell gets the horizontal line byte.
  if (top == bottom) {
    for (int c = left; c <= right; ++c) put(top, c, part(1), a);
    return;
  }
  if (left == right) {
    for (int r = top; r <= bottom; ++r) put(r, left, part(3), a);
    return;
  }
  put(top, left, part(0), a);
  put(top, right, part(2), a);
  put(bottom, right, part(4), a);
  put(bottom, left, part(6), a);
  for (int c = left + 1; c < right; ++c) {
    put(top, c, part(1), a);
    put(bottom, c, part(5), a);
  }
  for (int r = top + 1; r < bottom; ++r) {
    put(r, right, part(3), a);
    put(r, left, part(7), a);
  }
  // For a box only two rows high, top + 1 lies below bottom - 1, so the fill draws nothing and the
  // frame stays whole.
  if (frame.size() > 8) fill(top + 1, left + 1, bottom - 1, right - 1, part(8), a);
}

void Screen::scroll(int top, int left, int bottom, int right, int rows, int cols, Attr a) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, rows_ - 1);
  right = std::min(right, cols_ - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  const int width = right - left + 1;
  // This is measured on the clipped rectangle, so a shift smaller than the requested rectangle can
  // still clear the part on the screen.
  if ((rows == 0 && cols == 0) || rows >= height || -rows >= height || cols >= width || -cols >= width) {
    fill(top, left, bottom, right, ' ', a);
    return;
  }
  // Copy in the direction that never reads a cell already overwritten.
  const int r0 = rows > 0 ? top : bottom, r1 = rows > 0 ? bottom + 1 : top - 1, dr = rows > 0 ? 1 : -1;
  // Moving up by 1 in rows 0 to 4, row 0 takes row 1 first and row 4 ends blank; the other order
  // would spread row 4 over all of them. With rows 0, source and target share a row, and the
  // column direction alone protects the cells still to be read.
  const int c0 = cols > 0 ? left : right, c1 = cols > 0 ? right + 1 : left - 1, dc = cols > 0 ? 1 : -1;
  for (int r = r0; r != r1; r += dr) {
    for (int c = c0; c != c1; c += dc) {
      const int sr = r + rows, sc = c + cols;
      const bool inside = sr >= top && sr <= bottom && sc >= left && sc <= right;
      // A source beyond the rectangle counts as blank even when that cell is on the screen, so
      // nothing from outside is drawn in.
      at(r, c) = inside ? at(sr, sc) : Cell{' ', a};
    }
  }
  changed();
}

ScreenImage Screen::save(int top, int left, int bottom, int right) const {
  if (bottom < top || right < left) return ScreenImage();
  ScreenImage image(bottom - top + 1, right - left + 1);
  for (int r = 0; r < image.rows(); ++r) {
    for (int c = 0; c < image.cols(); ++c) {
      // The image is addressed from its own corner, so cells off the screen keep their place in it
      // as blanks.
      if (contains(top + r, left + c)) image.set(r, c, cell(top + r, left + c));
    }
  }
  return image;
}

void Screen::restore(int top, int left, const ScreenImage& image, int rows, int cols) {
  const int h = rows < 0 ? image.rows() : std::min(rows, image.rows());
  const int w = cols < 0 ? image.cols() : std::min(cols, image.cols());
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      // Blanks saved for cells off the screen are written like any others if they now land on it.
      if (contains(top + r, left + c)) at(top + r, left + c) = image.at(r, c);
    }
  }
  changed();
}

void Screen::set_code_page(CodePage cp) {
  if (cp == code_page_) return;
  // No cell changes, but the same bytes now show as other characters, so the version must rise for
  // the next flush to redraw.
  code_page_ = cp;
  changed();
}

}  // namespace xb
