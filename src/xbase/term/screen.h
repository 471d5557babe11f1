// The screen: a grid of cells (a code-page 852 byte and an attribute), the
// cursor, the colour slots and the display batching of DISPBEGIN/DISPEND.
//
// Rows and columns count from 0 at the top left. Every operation is clipped
// to the grid: coordinates off the screen are allowed and simply draw (or
// save) nothing there. The cursor may be placed off the screen too; output
// there is clipped.
//
// The screen only holds what is shown. A Terminal presents it (the runtime's
// Term decides when), so the screen never waits and never fails.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "xbase/term/color.h"

namespace xb {

// How bytes are shown: code page 852 normally; 437 when the box junctions
// of the single-to-double kind are wanted (BOX_SD=ON), whose bytes are
// letters in 852.
enum class CodePage { Cp852, Cp437 };

struct Cell {
  unsigned char ch = ' ';
  Attr attr = kDefaultAttr;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Cursor shapes of SETCURSOR.
enum CursorShape : int { kCursorNone = 0, kCursorNormal = 1, kCursorInsert = 2 };

// A saved rectangle of cells (SAVESCREEN). It keeps the size that was asked
// for; cells that lay off the screen read as blanks. Copyable, comparable.
class ScreenImage {
 public:
  ScreenImage() = default;
  ScreenImage(int rows, int cols) : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows * cols)) {}

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  bool empty() const { return cells_.empty(); }
  // The cell at a position inside the image; a blank cell outside it.
  Cell at(int r, int c) const;
  void set(int r, int c, Cell cell);

  friend bool operator==(const ScreenImage&, const ScreenImage&) = default;

 private:
  int rows_ = 0;
  int cols_ = 0;
  std::vector<Cell> cells_;
};

// Frames for box(): eight bytes clockwise from the top-left corner, and an
// optional ninth that fills the inside.
inline constexpr std::string_view kFrameSingle = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";
inline constexpr std::string_view kFrameDouble = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";

class Screen {
 public:
  explicit Screen(int rows = 25, int cols = 80);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  int max_row() const { return rows_ - 1; }
  int max_col() const { return cols_ - 1; }
  bool contains(int r, int c) const { return r >= 0 && c >= 0 && r < rows_ && c < cols_; }
  // A new size; the cells that still fit keep their contents.
  void resize(int rows, int cols);

  // The cell at a position; a blank W/N cell off the screen.
  Cell cell(int r, int c) const;

  // The cursor (SETPOS, ROW, COL, SETCURSOR).
  int row() const { return row_; }
  int col() const { return col_; }
  void set_pos(int r, int c);
  int cursor() const { return cursor_; }
  void set_cursor(int shape);

  // The colour slots (SETCOLOR) and the slot output uses (COLORSELECT).
  const ColorSet& colors() const { return colors_; }
  void set_colors(const ColorSet& c) { colors_ = c; }
  int color_slot() const { return slot_; }
  void select_color(int slot);
  Attr attr() const { return colors_[slot_]; }
  Attr attr(int slot) const { return colors_[slot]; }

  // Writes bytes at a position in an attribute; the cursor does not move.
  void put(int r, int c, std::string_view bytes, Attr a);
  void put(int r, int c, unsigned char ch, Attr a);
  // Changes the attribute of one cell and keeps its byte.
  void set_attr(int r, int c, Attr a);
  // Writes bytes at the cursor and moves it right by their length.
  void write(std::string_view bytes, Attr a);
  // Fills a rectangle (inclusive corners) with a byte.
  void fill(int top, int left, int bottom, int right, unsigned char ch, Attr a);
  // Draws a frame (kFrameSingle, kFrameDouble or eight bytes of one's own,
  // with a ninth to fill the inside). A box one row high is a horizontal
  // line, one column wide a vertical line. Reversed corners are swapped.
  void box(int top, int left, int bottom, int right, std::string_view frame, Attr a);
  // SCROLL: moves the rectangle's contents up by `rows` (down when negative)
  // and left by `cols` (right when negative), blanking what comes in. With
  // both 0, or a shift as large as the rectangle, it clears it.
  void scroll(int top, int left, int bottom, int right, int rows, int cols, Attr a);

  // SAVESCREEN / RESTSCREEN. restore() puts the image with its top-left
  // corner at (top, left); at most `rows` x `cols` of it when given.
  ScreenImage save(int top, int left, int bottom, int right) const;
  void restore(int top, int left, const ScreenImage& image, int rows = -1, int cols = -1);

  // DISPBEGIN / DISPEND: while the count is above 0 the terminal is not
  // updated. disp_end() below 0 stays at 0.
  void disp_begin() { ++disp_count_; }
  void disp_end() {
    if (disp_count_ > 0) --disp_count_;
  }
  int disp_count() const { return disp_count_; }

  CodePage code_page() const { return code_page_; }
  void set_code_page(CodePage cp);

  // Grows with every change of a cell, the cursor or the code page, so a
  // terminal can tell whether there is anything new to show.
  std::uint64_t version() const { return version_; }

 private:
  Cell& at(int r, int c) { return cells_[static_cast<std::size_t>(r * cols_ + c)]; }
  void changed() { ++version_; }

  int rows_;
  int cols_;
  std::vector<Cell> cells_;
  int row_ = 0;
  int col_ = 0;
  int cursor_ = kCursorNormal;
  ColorSet colors_;
  int slot_ = kStandard;
  int disp_count_ = 0;
  CodePage code_page_ = CodePage::Cp852;
  std::uint64_t version_ = 0;
};

}  // namespace xb
