#include "print/viewer/text_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/viewer/line_walk.h"

namespace print::viewer {
namespace {

using testing::memory_reader;

std::string numbered(int n, const std::string& end = "\r\n") {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "line " + std::to_string(i) + end;
  return out;
}

std::vector<std::string> texts(const TextView& v) {
  std::vector<std::string> out;
  for (const LineRecord& r : v.lines()) out.push_back(r.text);
  return out;
}

// Members are built in the order they are declared, so the bytes exist before the reader over
// them, and the reader before the view. Keep that order when adding fields.
struct Fixture {
  explicit Fixture(std::string text, int rows = 10, int columns = 20, int max = 1024, bool fit = false)
      : bytes(std::move(text)), reader(memory_reader(bytes), max, fit), view(reader, rows, columns) {
    view.show_line(1, 1, 1, 1);
  }
  std::string bytes;
  LineReader reader;
  TextView view;
};

TEST(TextView, PagesAndScrollsThroughTheFile) {
  Fixture f(numbered(100));
  TextView& v = f.view;
  EXPECT_EQ(v.first_line(), 1);
  EXPECT_EQ(v.lines().back().text, "line 10");

  // A page is one line short of the ten rows: 1 + 9 = 10, and 10 - 9 = 1 on the way back.
  EXPECT_TRUE(v.page_down());  // the last line becomes the first
  EXPECT_EQ(v.first_line(), 10);
  EXPECT_EQ(v.lines().front().text, "line 10");
  EXPECT_TRUE(v.page_up());  // and back
  EXPECT_EQ(v.first_line(), 1);
  EXPECT_EQ(texts(v).back(), "line 10");

  EXPECT_TRUE(v.down());
  EXPECT_EQ(v.first_line(), 2);
  EXPECT_TRUE(v.up());
  // At the start the cursor moves, then a beep.
  EXPECT_TRUE(v.cursor_down());
  EXPECT_TRUE(v.up());
  EXPECT_EQ(v.cursor_row(), 1);
  EXPECT_FALSE(v.up());

  EXPECT_TRUE(v.bottom());
  // The last screen is kept full: 100 - 10 + 1 = 91. The page up below then starts at 91 - 9 = 82.
  EXPECT_EQ(v.first_line(), 91);
  EXPECT_EQ(v.cursor_row(), 10);
  EXPECT_EQ(v.cursor_line(), 100);
  EXPECT_EQ(v.lines().back().text, "line 100");
  EXPECT_FALSE(v.down());
  EXPECT_FALSE(v.page_down());
  EXPECT_TRUE(v.page_up());
  EXPECT_EQ(v.first_line(), 82);
  EXPECT_EQ(v.lines().back().text, "line 91");
  EXPECT_TRUE(v.top());
  EXPECT_EQ(v.first_line(), 1);
}

TEST(TextView, ShortLastScreenPutsTheCursorOnTheLastLine) {
  Fixture f(numbered(13));
  TextView& v = f.view;
  for (int i = 0; i < 6; ++i) v.cursor_down();
  EXPECT_TRUE(v.page_down());
  EXPECT_EQ(texts(v), (std::vector<std::string>{"line 10", "line 11", "line 12", "line 13"}));
  EXPECT_EQ(v.cursor_row(), 4);
  EXPECT_FALSE(v.page_down());
}

TEST(TextView, ShowsAFarLineOnTheCursorRow) {
  Fixture f(numbered(1000, "\n"));
  TextView& v = f.view;
  v.show_line(600, 5, 3, 1);
  EXPECT_EQ(v.first_line(), 596);
  EXPECT_EQ(v.cursor_row(), 5);
  EXPECT_EQ(v.lines()[4].text, "line 600");
  v.show_line(2000, 5, 1, 1);  // beyond the end: the beginning
  EXPECT_EQ(v.first_line(), 1);
  EXPECT_EQ(v.lines().front().text, "line 1");
  v.show_line(3, 8, 1, 1);  // too few lines above: as many as there are
  EXPECT_EQ(v.first_line(), 1);
  EXPECT_EQ(v.cursor_row(), 3);
  v.show_line(1, 1, 5, 30);  // text column 30 at cursor column 5
  EXPECT_EQ(v.first_column(), 26);
  EXPECT_EQ(v.text_column(), 30);
}

TEST(TextView, LongLineInFitModeReachedFromTheEnd) {
  Fixture f(std::string(3000, 'x') + "\n", 10, 80, 1024, true);
  TextView& v = f.view;
  ASSERT_EQ(v.lines().size(), 3u);
  EXPECT_TRUE(v.bottom());
  ASSERT_EQ(v.lines().size(), 3u);
  // The pieces are cut from the start of the line even when reached from its end: 1024 + 1024 +
  // 952 = 3000. Cutting backward would give offsets 952 and 1976 instead.
  EXPECT_EQ(v.lines()[0].offset, 0);
  EXPECT_EQ(v.lines()[1].offset, 1024);
  EXPECT_EQ(v.lines()[2].offset, 2048);
  EXPECT_EQ(v.lines()[2].text.size(), 952u);
  EXPECT_EQ(v.cursor_row(), 3);
}

TEST(TextView, SearchFindsEveryCaseInTurn) {
  std::string text = "nimic\r\nSubTOTAL aici\r\n";
  for (int i = 0; i < 200; ++i) text += "x\r\n";
  text += "al doilea Total\r\n";
  Fixture f(text, 10, 12);
  TextView& v = f.view;
  EXPECT_FALSE(v.search("  "));
  ASSERT_TRUE(v.search("total "));
  EXPECT_EQ(v.cursor_line(), 2);
  EXPECT_EQ(v.text_column(), 4);
  EXPECT_EQ(v.hit().line, 2);
  // Columns 4 to 8 are the five letters of TOTAL; the blank typed after the word is not part of
  // the hit.
  EXPECT_EQ(v.hit().first_column, 4);
  EXPECT_EQ(v.hit().last_column, 8);

  // The next one lies beyond the screen: it comes onto the cursor row and
  // the view scrolls sideways to show it.
  ASSERT_TRUE(v.search("total"));
  EXPECT_EQ(v.cursor_line(), 203);
  EXPECT_EQ(v.cursor_row(), 2);
  EXPECT_EQ(v.lines()[1].text, "al doilea Total");
  EXPECT_EQ(v.text_column(), 11);
  // The hit fills columns 11 to 15 of a view 12 wide, so the first column must lie between 4 and
  // 11 to show the whole word.
  EXPECT_LE(v.first_column(), 11);
  EXPECT_GE(v.first_column() + v.columns() - 1, 15);
  EXPECT_FALSE(v.search("total"));  // "Text negasit"
  EXPECT_EQ(v.cursor_line(), 203);
}

TEST(TextView, ColumnsAndCursor) {
  Fixture f("abcdefghijklmnopqrstuvwxyz0123456789\nscurt\n", 5, 10, 40);
  TextView& v = f.view;
  EXPECT_FALSE(v.left());
  EXPECT_TRUE(v.end());
  // The line has 36 characters and the cursor stops one past them. Column 37 at the right edge of
  // 10 columns makes the first one 28.
  EXPECT_EQ(v.text_column(), 37);
  EXPECT_EQ(v.first_column(), 28);
  EXPECT_TRUE(v.home());
  EXPECT_EQ(v.first_column(), 1);
  EXPECT_EQ(v.cursor_column(), 1);
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(v.cursor_right());
  EXPECT_EQ(v.first_column(), 1);
  EXPECT_TRUE(v.cursor_right());  // at the edge: scrolls
  EXPECT_EQ(v.first_column(), 2);
  EXPECT_EQ(v.cursor_column(), 10);
  for (int i = 0; i < 29; ++i) v.right();
  EXPECT_EQ(v.first_column(), 31);
  EXPECT_FALSE(v.right());  // the maximum length is in view
}

TEST(TextView, FrozenRowsAndColumnsStayWhileTheRestScrolls) {
  Fixture f(numbered(100), 10, 20, 1024, false);
  TextView& v = f.view;
  EXPECT_FALSE(v.toggle_freeze());  // the top-left corner
  v.cursor_down();
  v.cursor_down();
  for (int i = 0; i < 4; ++i) v.cursor_right();
  v.right();
  ASSERT_TRUE(v.toggle_freeze());
  // The cursor stands on row 3, column 5, so the two rows above it and the four columns to its
  // left are frozen. The text began at column 2, so columns 2 to 5 stay and the rest starts at 6.
  EXPECT_EQ(v.frozen_rows(), 2);
  EXPECT_EQ(v.frozen_columns(), 4);
  EXPECT_EQ(v.frozen_first_column(), 2);
  EXPECT_EQ(v.first_column(), 6);
  EXPECT_EQ(v.cursor_row(), 3);
  EXPECT_EQ(v.cursor_column(), 5);
  EXPECT_EQ(v.cursor_line(), 3);

  EXPECT_TRUE(v.page_down());  // the scrolling rows 3..10 move on by 7 lines
  EXPECT_EQ(v.line_at(1)->text, "line 1");
  EXPECT_EQ(v.line_at(2)->text, "line 2");
  EXPECT_EQ(v.line_at(3)->text, "line 10");
  EXPECT_EQ(v.line_at(10)->text, "line 17");
  EXPECT_TRUE(v.page_up());
  EXPECT_EQ(v.line_at(3)->text, "line 3");
  EXPECT_FALSE(v.up());  // the limit: the cursor is on its first row
  EXPECT_FALSE(v.left());
  EXPECT_TRUE(v.bottom());
  EXPECT_EQ(v.line_at(10)->text, "line 100");
  EXPECT_EQ(v.line_at(1)->text, "line 1");
  EXPECT_TRUE(v.top());
  EXPECT_EQ(v.line_at(3)->text, "line 3");

  ASSERT_TRUE(v.toggle_freeze());  // released
  EXPECT_EQ(v.frozen_rows(), 0);
  EXPECT_EQ(v.line_at(1)->text, "line 1");
  EXPECT_EQ(v.line_at(3)->text, "line 3");
  EXPECT_EQ(v.cursor_row(), 3);
  EXPECT_EQ(v.cursor_column(), 5);
  EXPECT_EQ(v.first_column(), 2);

  // Refused in the last two rows, and in fit mode.
  for (int i = 0; i < 5; ++i) v.cursor_down();
  // Row 8 leaves three scrolling rows, which is still accepted. The second toggle releases the
  // freeze, so row 9 is then tried from an unfrozen view.
  EXPECT_EQ(v.cursor_row(), 8);
  EXPECT_TRUE(v.toggle_freeze());
  EXPECT_TRUE(v.toggle_freeze());
  v.cursor_down();
  EXPECT_FALSE(v.toggle_freeze());
  Fixture fit(numbered(100), 10, 20, 1024, true);
  // Leaving the corner first makes fit mode the reason for the refusal.
  fit.view.cursor_down();
  EXPECT_FALSE(fit.view.toggle_freeze());
}

TEST(TextView, EmptyFileRefusesEveryMove) {
  Fixture f("");
  TextView& v = f.view;
  EXPECT_EQ(v.first_line(), 0);
  EXPECT_EQ(v.cursor_line(), 0);
  for (bool (TextView::*move)() : {&TextView::up, &TextView::down, &TextView::page_up,
                                   &TextView::page_down, &TextView::top, &TextView::bottom,
                                   &TextView::left, &TextView::right, &TextView::home, &TextView::end,
                                   &TextView::cursor_up, &TextView::cursor_down}) {
    EXPECT_FALSE((v.*move)());
  }
  EXPECT_FALSE(v.search("x"));
}

}  // namespace
}  // namespace print::viewer
