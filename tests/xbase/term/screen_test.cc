/*
 * Checks the character grid and the routines that draw on it. Some tests build a bare Screen and
 * call it directly; the others go through named routines such as DISPBOX and SAVESCREEN, which act
 * on the shared screen() of a headless terminal and so need a TestRuntime and use_headless first.
 * Cells hold code-page bytes and a colour attribute, and become Unicode only in row_text and in
 * the terminal's dump. The dump shows the screen as last flushed, not as last written.
 */
#include "xbase/term/screen.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/registry.h"
#include "xbase/term/image_value.h"
#include "xbase/term/screen_text.h"
#include "xbase/term/term.h"

namespace xb {
namespace {

using testing::TestRuntime;

// The text of one row between two columns (inclusive).
std::string text(const Screen& s, int row, int left, int right) {
  std::string out;
  for (int c = left; c <= right; ++c) out += static_cast<char>(s.cell(row, c).ch);
  return out;
}

TEST(Screen, DoubleBoxWithTitleThroughStoredExpressionRoutines) {
  TestRuntime t;
  HeadlessTerminal& h = use_headless();
  call("SETCOLOR", {Value("W+/B,N/W,,,W/N")});
  call("DISPBOX", {Value(2), Value(10), Value(6), Value(30), Value(2), Value("GR+/B")});
  call("DEVPOS", {Value(2), Value(17)});
  call("DEVOUT", {Value(" Titlu ")});
  // Without the flush the dump below would not have the box yet, while the cell checks read the
  // grid directly.
  term().flush();

  const Screen& s = screen();
  EXPECT_EQ(s.cell(2, 10).ch, 0xC9);
  EXPECT_EQ(s.cell(2, 30).ch, 0xBB);
  EXPECT_EQ(s.cell(6, 10).ch, 0xC8);
  EXPECT_EQ(s.cell(6, 30).ch, 0xBC);
  EXPECT_EQ(s.cell(4, 10).ch, 0xBA);
  EXPECT_EQ(s.cell(6, 20).ch, 0xCD);
  EXPECT_EQ(s.cell(2, 10).attr, 0x1E);
  EXPECT_EQ(s.cell(2, 17).attr, 0x1F);  // the title in the standard colour
  EXPECT_EQ(s.cell(3, 11).ch, ' ');     // no fill byte: the inside is untouched
  EXPECT_EQ(s.row(), 2);
  // The title is seven characters long, so from column 17 the cursor ends at 24.
  EXPECT_EQ(s.col(), 24);

  const std::string dump = h.dump();
  // Six bars stand on each side of the title, columns 11-16 and 24-29. The newline follows the
  // corner at once because the dump drops trailing blanks.
  EXPECT_NE(dump.find("          ╔══════ Titlu ══════╗\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("          ║                   ║\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("          ╚═══════════════════╝\n"), std::string::npos) << dump;
}

TEST(Screen, BoxFramesFillAndDegenerateShapes) {
  Screen s(25, 80);
  // A byte added after the frame characters fills the inside; without it the inside is left alone.
  s.box(1, 1, 3, 4, std::string(kFrameSingle) + "\xB0", 0x07);
  EXPECT_EQ(text(s, 1, 1, 4), "\xDA\xC4\xC4\xBF");
  EXPECT_EQ(text(s, 2, 1, 4), "\xB3\xB0\xB0\xB3");
  EXPECT_EQ(text(s, 3, 1, 4), "\xC0\xC4\xC4\xD9");
  // With top and bottom on the same row there is no room for corners, so columns 5 to 8 all get
  // the horizontal bar.
  s.box(10, 5, 10, 8, kFrameSingle, 0x07);  // one row high: a line
  EXPECT_EQ(text(s, 10, 4, 9), " \xC4\xC4\xC4\xC4 ");
  s.box(15, 9, 12, 6, kFrameDouble, 0x07);  // corners given reversed
  EXPECT_EQ(s.cell(12, 6).ch, 0xC9);
  EXPECT_EQ(s.cell(15, 9).ch, 0xBC);
}

TEST(Screen, EveryOperationIsClippedToTheGrid) {
  Screen s(25, 80);
  s.put(0, 77, "abcdef", 0x07);
  EXPECT_EQ(text(s, 0, 77, 79), "abc");
  EXPECT_EQ(s.cell(1, 0).ch, ' ');  // nothing wraps to the next row
  // Clipping on the left drops characters instead of shifting the text: x and y fall on columns -2
  // and -1, and z lands on 0.
  s.put(1, -2, "xyz", 0x07);
  EXPECT_EQ(text(s, 1, 0, 1), "z ");
  s.put(-1, 0, "q", 0x07);
  s.put(25, 0, "q", 0x07);
  s.box(-3, -3, 30, 90, kFrameDouble, 0x1F);  // every corner off the screen
  // An edge that lies off the screen must vanish, not be pulled in to column 0.
  for (int r = 0; r < 25; ++r) EXPECT_NE(s.cell(r, 0).ch, 0xBA) << r;
  s.box(20, 70, 30, 90, kFrameDouble, 0x1F);
  // Only the top left corner is on the grid. Where the box is cut off, the sides simply run on to
  // row 24 and column 79, with no corner drawn there.
  EXPECT_EQ(s.cell(20, 70).ch, 0xC9);
  EXPECT_EQ(s.cell(24, 70).ch, 0xBA);
  EXPECT_EQ(s.cell(20, 79).ch, 0xCD);
  s.fill(-5, -5, 100, 200, '.', 0x07);
  EXPECT_EQ(s.cell(24, 79).ch, '.');
  s.scroll(-1, -1, 50, 200, 1, 0, 0x07);
  s.set_pos(30, 100);  // the cursor may go off the screen; output there is lost
  s.write("off", 0x07);
  EXPECT_EQ(s.col(), 103);
  EXPECT_EQ(s.cell(-1, -1), Cell{});
  // The image keeps the size asked for, 4 by 4, though only rows 23-24 and columns 78-79 exist.
  // The rest holds default cells. Its first cell is still a dot, since the scroll moved row 24 up
  // to 23.
  ScreenImage image = s.save(23, 78, 26, 81);
  EXPECT_EQ(image.rows(), 4);
  EXPECT_EQ(image.cols(), 4);
  EXPECT_EQ(image.at(0, 0).ch, '.');
  EXPECT_EQ(image.at(3, 3), Cell{});
  s.restore(23, 78, image);  // the off-screen part is dropped
  EXPECT_EQ(s.cell(23, 78).ch, '.');
}

TEST(Screen, SaveAndRestoreOfARegionRestoresExactly) {
  TestRuntime t;
  use_headless();
  Screen& s = screen();
  for (int r = 0; r < 25; ++r) {
    // Each row starts two letters further on than the one above (80 % 26 = 2) and the attribute
    // changes with row and column, so a restore that is off by a row or column shows up.
    for (int c = 0; c < 80; ++c) s.put(r, c, static_cast<unsigned char>('A' + (r * 80 + c) % 26), static_cast<Attr>(r + c));
  }
  const ScreenImage whole = s.save(0, 0, 24, 79);
  Value saved = call("SAVESCREEN", {Value(5), Value(10), Value(12), Value(40)});
  ASSERT_NE(image_of(saved), nullptr);
  EXPECT_EQ(image_of(saved)->rows(), 8);
  EXPECT_EQ(image_of(saved)->cols(), 31);
  EXPECT_EQ(image_of(saved)->at(0, 0), s.cell(5, 10));

  call("SCROLL", {Value(5), Value(10), Value(12), Value(40)});
  call("DISPBOX", {Value(5), Value(10), Value(12), Value(40), Value(1)});
  // Makes sure the region was really damaged, or the comparison after the restore would prove
  // nothing.
  EXPECT_NE(s.save(0, 0, 24, 79), whole);
  call("RESTSCREEN", {Value(5), Value(10), Value(12), Value(40), saved});
  EXPECT_EQ(s.save(0, 0, 24, 79), whole);
  // Restoring into a smaller rectangle puts only that much of the image.
  call("SCROLL", {});
  // The target is 2 rows by 3 columns and the image 8 by 31; the part used is taken from the
  // image's top left corner.
  call("RESTSCREEN", {Value(0), Value(0), Value(1), Value(2), saved});
  EXPECT_EQ(s.cell(1, 2), image_of(saved)->at(1, 2));
  EXPECT_EQ(s.cell(2, 0).ch, ' ');
  EXPECT_EQ(s.cell(0, 3).ch, ' ');
  // Not an image: nothing happens.
  call("RESTSCREEN", {Value(0), Value(0), Value(1), Value(2), Value("AABB")});
  EXPECT_EQ(s.cell(0, 0), image_of(saved)->at(0, 0));
}

TEST(Screen, ScrollByRowsAndColumns) {
  Screen s(6, 6);
  for (int r = 0; r < 6; ++r) s.put(r, 0, std::string(6, static_cast<char>('0' + r)), 0x07);
  // A positive count moves the rows up: row 1 takes the 2s, row 4 is blanked in the attribute
  // given, and rows 0 and 5 lie outside the region.
  s.scroll(1, 0, 4, 5, 1, 0, 0x1F);  // up one row, as a browse moving down
  EXPECT_EQ(text(s, 0, 0, 5), "000000");
  EXPECT_EQ(text(s, 1, 0, 5), "222222");
  EXPECT_EQ(text(s, 3, 0, 5), "444444");
  EXPECT_EQ(text(s, 4, 0, 5), "      ");
  EXPECT_EQ(s.cell(4, 0).attr, 0x1F);
  EXPECT_EQ(text(s, 5, 0, 5), "555555");
  s.scroll(1, 0, 4, 5, -1, 0, 0x07);  // down one row
  EXPECT_EQ(text(s, 1, 0, 5), "      ");
  EXPECT_EQ(text(s, 2, 0, 5), "222222");
  EXPECT_EQ(text(s, 4, 0, 5), "444444");
  s.put(0, 0, "abcdef", 0x07);
  // Columns 1-4 hold bcde; moved left by two they become de and two blanks, while a and f stay.
  s.scroll(0, 1, 0, 4, 0, 2, 0x07);  // left by two inside columns 1-4
  EXPECT_EQ(text(s, 0, 0, 5), "ade  f");
  // A negative column count moves right, and the f in the last column is pushed out.
  s.scroll(0, 0, 0, 5, 0, -1, 0x07);
  EXPECT_EQ(text(s, 0, 0, 5), " ade  ");
  s.scroll(2, 0, 4, 5, 3, 0, 0x07);  // as many rows as the region: cleared
  EXPECT_EQ(text(s, 2, 0, 5), "      ");
  EXPECT_EQ(text(s, 5, 0, 5), "555555");
}

TEST(Screen, ControlBytesAndCodePagesShowAsTheirGlyphs) {
  Screen s(1, 12);
  // The length is given because the text contains a zero byte, which would otherwise end it early.
  s.put(0, 0, std::string("\x18\x19\x1A\x1B\x1E\x07\x00\xC6\xB5\xD0\xD2\xFB", 12), 0x07);
  EXPECT_EQ(row_text(s, 0), "↑↓→←▲• ĂÁđĎű");
  // The stored bytes stay the same; only their reading changes. The control bytes keep their
  // glyphs in both pages, the high ones do not.
  s.set_code_page(CodePage::Cp437);
  EXPECT_EQ(row_text(s, 0), "↑↓→←▲• ╞╡╨╥√");
}

TEST(Screen, CursorColourSlotsAndDisplayBatching) {
  TestRuntime t;
  HeadlessTerminal& h = use_headless(10, 40);
  EXPECT_EQ(call("MAXROW", {}).num(), 9);
  EXPECT_EQ(call("MAXCOL", {}).num(), 39);
  EXPECT_EQ(call("SETCURSOR", {Value(0)}).num(), 1);
  EXPECT_EQ(call("SETCURSOR", {}).num(), 0);
  // Setters return the value before the call, here the five default colour pairs.
  EXPECT_EQ(call("SETCOLOR", {Value("W+/B,GR+/R")}).str(), "W/N,N/W,N/N,N/N,N/W");
  call("COLORSELECT", {Value(1)});
  call("SETPOS", {Value(3), Value(4)});
  call("DISPOUT", {Value("ab")});
  // Slot 1 is the second pair, GR+/R: background 4, foreground 14, hence 0x4E.
  EXPECT_EQ(screen().cell(3, 4).attr, 0x4E);
  call("DISPOUT", {Value("c"), Value("B/W,R/W")});
  EXPECT_EQ(screen().cell(3, 6).attr, 0x71);
  EXPECT_EQ(call("COL", {}).num(), 7);
  call("SETCOLOR", {Value("")});  // resets the selected slot to standard
  call("DISPOUT", {Value(12)});
  EXPECT_EQ(screen().cell(3, 7).attr, 0x1F);
  EXPECT_EQ(call("COL", {}).num(), 17);  // a number shows in its STR width

  call("INKEY", {});  // shows the screen
  EXPECT_EQ(h.dump().substr(0, 1), "\n");
  call("DISPBEGIN", {});
  // Batches nest, so the text stays hidden until the second DISPEND. That one shows it at once,
  // with no INKEY needed.
  call("DISPBEGIN", {});
  call("SETPOS", {Value(0), Value(0)});
  call("DISPOUT", {Value("hidden")});
  call("INKEY", {});
  EXPECT_EQ(h.dump().substr(0, 1), "\n");  // not shown while batched
  call("DISPEND", {});
  call("INKEY", {});
  EXPECT_EQ(h.dump().substr(0, 1), "\n");
  call("DISPEND", {});
  EXPECT_EQ(h.dump().substr(0, 6), "hidden");
  call("DISPEND", {});  // one too many: harmless
  // The surplus DISPEND must not take the count below zero, or the next DISPBEGIN would fail to
  // hide anything.
  EXPECT_EQ(call("DISPCOUNT", {}).num(), 0);
}

}  // namespace
}  // namespace xb
