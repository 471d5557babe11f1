#include "xbase/term/text_unfold.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "xbase/term/keys.h"
#include "xbase/term/text_wrap.h"

namespace xb {
namespace {

// Paragraphs of words of uneven lengths, a few of them long enough to fill
// many rows, and one word longer than the line length.
std::string unfold_test_text(std::mt19937& rng) {
  std::string text;
  for (int p = 0; p < 6; ++p) {
    const int words = p % 2 == 0 ? 120 : 3;
    for (int w = 0; w < words; ++w) {
      text.append(1 + rng() % 9, static_cast<char>('a' + rng() % 26));
      text += ' ';
    }
    if (p == 2) text += std::string(40, 'z');
    text += "\r\n";
  }
  return text;
}

// A text read with word wrap wraps only the rows near the window, yet every
// key gives the text, the rows and the cursor that the whole text wrapped
// at once gives: the same keys on a buffer wrapped whole (and a window so
// tall that nothing is ever folded back) are the reference.
TEST(TextUnfold, KeysOnALazilyWrappedTextActAsOnTheWholeWrap) {
  namespace k = key;
  const std::vector<int> keys = {'a', ' ', 'b', k::kBackspace, k::kDel, k::kEnter, k::kUp, k::kDown, k::kDown,
                                 k::kDown, k::kLeft, k::kRight, k::kCtrlRight, k::kHome, k::kEnd, k::kCtrlT,
                                 k::kCtrlY, key::ctrl('n'), k::kPgDn, k::kPgUp};
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    const std::string text = unfold_test_text(rng);
    TextBuffer lazy = make_text_buffer(text, 4, 16, true);
    lazy.rows = 2;
    lazy.cols = 16;
    keep_in_view(lazy);
    EXPECT_LT(lazy.lines.size(), line_texts(lazy).size()) << "rows wrapped ahead of the window";
    TextBuffer whole = make_text_buffer(text, 4, 16, true);
    unfold_all(whole);
    whole.rows = 100000;
    whole.cols = 16;
    ASSERT_EQ(line_texts(lazy), line_texts(whole));
    ASSERT_EQ(buffer_text(lazy), buffer_text(whole));
    for (int i = 0; i < 400; ++i) {
      int key = keys[rng() % keys.size()];
      // The page keys move by the window's rows: the reference gets the
      // same number of Up or Down.
      const int steps = key == k::kPgDn || key == k::kPgUp ? lazy.rows : 1;
      edit_key(lazy, key);
      if (steps > 1) key = key == k::kPgDn ? k::kDown : k::kUp;
      for (int s = 0; s < steps; ++s) edit_key(whole, key);
      if (key == k::kDown || key == k::kUp) whole.col = lazy.col;  // Page keys keep the column as given
      keep_in_view(lazy);
      ASSERT_EQ(buffer_text(lazy), buffer_text(whole)) << "seed " << seed << " key " << i;
      ASSERT_EQ(lazy.row, whole.row) << "seed " << seed << " key " << i;
      ASSERT_EQ(lazy.col, whole.col) << "seed " << seed << " key " << i;
      for (std::size_t r = 0; r < lazy.lines.size() && static_cast<int>(r) <= rows_needed_through(lazy); ++r) {
        ASSERT_FALSE(is_unwrapped(lazy, static_cast<int>(r))) << "row " << r << " near the window is wrapped";
      }
    }
    EXPECT_EQ(buffer_text(lazy), buffer_text(whole));
    edit_key(lazy, k::kCtrlPgDn);
    edit_key(whole, k::kCtrlPgDn);
    EXPECT_EQ(lazy.row, whole.row) << "Ctrl PgDn counts every row";
    EXPECT_EQ(line_texts(lazy), line_texts(whole));
  }
}

// A change whose breaks keep moving a page past the window folds the rest of
// its paragraph back into one line: the rows come out as before and the
// buffer holds few lines, however long the paragraph.
TEST(TextUnfold, TypingAtTheStartOfALongParagraphFoldsItsRestBack) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "abcdef ";
  TextBuffer b = make_text_buffer(text, 4, 20, true);
  b.rows = 3;
  b.cols = 20;
  keep_in_view(b);
  for (int i = 0; i < 50; ++i) type_character(b, 'x');
  keep_in_view(b);
  EXPECT_LT(b.lines.size(), 40U);
  TextBuffer ref = make_text_buffer(std::string(50, 'x') + text, 4, 20, true);
  EXPECT_EQ(buffer_text(b), buffer_text(ref));
  EXPECT_EQ(line_texts(b), line_texts(ref));
  for (int i = 0; i < 50; ++i) edit_key(b, key::kBackspace);
  EXPECT_EQ(buffer_text(b), buffer_text(make_text_buffer(text, 4, 20, true)));
}

}  // namespace
}  // namespace xb
