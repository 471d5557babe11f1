/*
 * Draws a browse on the screen from its Layout, which fixes rows and column offsets, and its
 * BrowseModel, which holds the columns, line texts and filter texts. paint_frame lays the
 * background and box first and then calls paint_headings, because a later fill would wipe the
 * headings. paint_lines repeats paint_line over the data rows. Cell texts go through put_clipped,
 * and colours come from attr_of, except in paint_frame_junctions, which uses the screen's current
 * colour. paint_filter_row also places the cursor, so painting done after it must not move it.
 */
#include "framework/ui/browse/paint.h"

#include <algorithm>

#include "framework/ui/palette.h"
#include "xbase/stdlib/transform.h"
#include "xbase/term/term.h"

namespace ui::browse {

namespace {

constexpr int kPlain = 2, kHighlight = 3, kHeading = 5, kLocked = 6, kLines = 9;

// Selects the slot only long enough to read its attribute, then puts the former one back, so
// painting leaves the current colour as it was.
xb::Attr attr_of(int slot) {
  const int was = H_SETCOLOR(slot);
  const xb::Attr a = xb::screen().attr();
  H_SETCOLOR(was);
  return a;
}

// Writes `text` cut to `width` from column `col`, never at or past `right`.
void put_clipped(int row, int col, std::string text, std::size_t width, int right, xb::Attr a) {
  // Returning here keeps right - col positive; a negative difference would become a huge size in
  // the cast below. With width 10, col 75 and right 79 the text is cut to 4 characters, while a
  // shorter text is padded with blanks that cover what stood there.
  if (col >= right) return;
  text.resize(std::min(width, static_cast<std::size_t>(right - col)), ' ');
  xb::screen().put(row, col, text, a);
}

}  // namespace

void paint_frame(BrowseModel& m, const Layout& l, const std::string& title) {
  xb::Screen& s = xb::screen();
  const xb::Attr lines = attr_of(kLines), heading = attr_of(kHeading);
  s.fill(l.top, l.left, l.bottom, l.right, ' ', attr_of(kPlain));
  s.box(l.top, l.left, l.bottom, l.right, xb::kFrameSingle, lines);
  if (!title.empty()) {
    put_clipped(l.top + 1, l.client_col + 1, title, title.size(), l.right, heading);
    s.fill(l.top + 2, l.left + 1, l.top + 2, l.right - 1, 0xC4, lines);
  }
  paint_headings(m.columns(), l);
}

void paint_headings(const std::vector<Column>& columns, const Layout& l) {
  xb::Screen& s = xb::screen();
  const xb::Attr lines = attr_of(kLines), heading = attr_of(kHeading);
  // The second row counts only when it lies below the headings: without a filter row filter_row is
  // 0, which gives -1 and is skipped.
  for (int row : {l.heading_row + 1, l.filter_row - 1}) {
    if (row <= l.heading_row) continue;
    s.fill(row, l.left + 1, row, l.right - 1, 0xC4, lines);
    s.put(row, l.left, static_cast<unsigned char>(0xC3), lines);
    s.put(row, l.right, static_cast<unsigned char>(0xB4), lines);
  }
  bool first = true;
  // Runs after the separators are filled, since the junctions at heading_row + 1 replace single
  // characters of that line.
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    if (c.hidden()) continue;
    const int col = l.client_col + l.offsets[i];
    put_clipped(l.heading_row, col, c.heading, c.heading.size(), l.right, heading);
    if (!first && col - 1 < l.right) {
      s.put(l.heading_row - 1, col - 1, static_cast<unsigned char>(0xC2), lines);
      s.put(l.heading_row, col - 1, static_cast<unsigned char>(0xB3), lines);
      s.put(l.heading_row + 1, col - 1, static_cast<unsigned char>(0xC1), lines);
    }
    first = false;
  }
}

void paint_frame_junctions(const std::vector<Column>& columns, const Layout& l) {
  xb::Screen& s = xb::screen();
  // Takes whatever colour is current, so the caller must still have the frame's colour set.
  const xb::Attr a = s.attr();
  for (int row : {l.heading_row + 1, l.filter_row - 1}) {
    if (row <= l.heading_row) continue;
    s.put(row, l.left, static_cast<unsigned char>(0xC3), a);
    s.put(row, l.right, static_cast<unsigned char>(0xB4), a);
  }
  if (l.heading_row - 1 != l.top) return;  // under a title the junctions are inside
  bool first = true;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].hidden()) continue;
    const int col = l.client_col + l.offsets[i];
    if (!first && col - 1 < l.right) s.put(l.top, col - 1, static_cast<unsigned char>(0xC2), a);
    first = false;
  }
}

void paint_line(BrowseModel& m, const Layout& l, int line, bool highlighted) {
  if (line < 1 || line > l.data_lines) return;
  xb::Screen& s = xb::screen();
  const xb::Attr plain = attr_of(kPlain);
  const xb::Attr at = highlighted ? attr_of(kHighlight) : plain;
  const int row = l.first_data_row + line - 1;
  // The whole row is blanked in the plain colour first, so the highlight covers only the cells and
  // not the gaps, and a row past the end of the set is left empty by the return below.
  s.fill(row, l.client_col, row, l.right - 1, ' ', plain);
  if (line > static_cast<int>(m.lines().size())) return;
  const BrowseModel::Shown& values = m.shown()[static_cast<std::size_t>(line - 1)];
  const std::string mark = values.deleted ? "*" : " ";
  bool first = true;
  for (std::size_t i = 0; i < m.columns().size(); ++i) {
    const Column& c = m.columns()[i];
    if (c.hidden()) continue;
    const int col = l.client_col + l.offsets[i];
    if (!first) put_clipped(row, col - 1, mark, 1, l.right, plain);
    // Texts are indexed by the model's column number, hidden columns included, so i must not be
    // replaced by a count of visible ones.
    put_clipped(row, col, values.texts[i], c.heading.size(), l.right, at);
    first = false;
  }
}

void paint_lines(BrowseModel& m, const Layout& l) {
  for (int line = 1; line <= l.data_lines; ++line) paint_line(m, l, line, line == m.current_line());
}

void paint_filter_row(BrowseModel& m, const Layout& l) {
  if (!l.filter_row) return;
  xb::Screen& s = xb::screen();
  const xb::Attr lines = attr_of(kLines);
  int cursor_col = l.client_col;
  for (std::size_t i = 0; i < m.columns().size(); ++i) {
    const Column& c = m.columns()[i];
    if (c.hidden()) continue;
    const int col = l.client_col + l.offsets[i];
    const xb::Attr at = attr_of(c.selectable() ? kHeading : kLocked);
    put_clipped(l.filter_row, col, c.text, c.heading.size(), l.right, at);
    const bool order = m.order_column() == static_cast<int>(i + 1);
    // Written for each visible column, not just the order column, so a marker left from an earlier
    // order is replaced by the line character.
    if (col < l.right) s.put(l.filter_row - 1, col, static_cast<unsigned char>(order ? (H_BOXSD() ? 0xFB : 0x1E) : 0xC4), lines);
    if (m.current_column() == static_cast<int>(i + 1)) {
      // The cursor follows the visible part of the text: 3 characters under a heading of 10 put it
      // at col + 3, 14 characters at col + 10.
      cursor_col = col + static_cast<int>(std::min(c.text.size(), c.heading.size()));
    }
  }
  s.set_pos(l.filter_row, std::min(cursor_col, l.right - 1));
}

}  // namespace ui::browse
