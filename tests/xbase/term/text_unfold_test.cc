#include "xbase/term/text_unfold.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The text with its soft breaks taken out: what a fresh wrap starts from.
std::string unfold_unwrapped_text(const TextBuffer& b) {
  std::string text = buffer_text(b);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kSoftBreak[0] && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// A paragraph of words whose breaks never settle again once moved (six
// letters and a blank, an eight-letter word now and then), as a long
// pasted text often is.
std::string unfold_restless_paragraph(int words) {
  std::string text;
  for (int w = 0; w < words; ++w) {
    text.append(w % 9 == 8 ? 8 : 6, static_cast<char>('a' + w % 26));
    text += ' ';
  }
  return text;
}

// An edit in the middle of a paragraph wrapped whole (as after Ctrl PgDn)
// rewraps its rows near the window and leaves the rest where it stands,
// marked to be wrapped again when reached: every row of the text is the
// one a fresh wrap of the same text gives, after each edit and once the
// whole text is wrapped again.
TEST(TextUnfold, AnEditRewrapsAsAFreshWrapOfTheSameText) {
  const std::string restless = unfold_restless_paragraph(600);
  const std::string paragraphs = "short one\r\n" + unfold_restless_paragraph(300) + "\r\n\r\n" +
                                 std::string(70, 'w') + " tail words here\r\nlast";
  const std::string long_word = unfold_restless_paragraph(200) + std::string(65, 'L') + " " +
                                unfold_restless_paragraph(200);
  struct Case {
    const char* name;
    std::string text;
    int times;
    void (*edit)(TextBuffer&);
  };
  // The cursor into the long word (three letters in).
  static constexpr auto into_long_word = [](TextBuffer& b) {
    for (int r = 0; r < static_cast<int>(b.lines.size()); ++r) {
      const std::size_t at = b.lines[static_cast<std::size_t>(r)].find('L');
      if (at != TextLine::npos) {
        b.row = r;
        b.col = static_cast<int>(at) + std::min<int>(3, static_cast<int>(b.lines[static_cast<std::size_t>(r)].size() - at) - 1);
        return;
      }
    }
  };
  const std::vector<Case> cases = {
      {"insert", restless, 12, [](TextBuffer& b) { type_character(b, 'q'); }},
      {"insert a blank", restless, 12, [](TextBuffer& b) { type_character(b, ' '); }},
      {"delete", restless, 12, [](TextBuffer& b) { edit_key(b, key::kDel); }},
      {"Backspace at a row start", restless, 12,
       [](TextBuffer& b) {
         b.col = 0;
         edit_key(b, key::kBackspace);
       }},
      {"a word growing past the width", restless, 30, [](TextBuffer& b) { type_character(b, 'g'); }},
      {"a paste", paragraphs, 3,
       [](TextBuffer& b) { insert_text(b, "pasted words " + unfold_restless_paragraph(40) + "\r\nnew line "); }},
      {"a long word split", long_word, 6,
       [](TextBuffer& b) {
         into_long_word(b);
         type_character(b, ' ');
       }},
      {"a long word cut short", long_word, 3,
       [](TextBuffer& b) {
         // On a row the long word's letters fill.
         into_long_word(b);
         while (b.row + 1 < static_cast<int>(b.lines.size()) && b.lines[static_cast<std::size_t>(b.row)].front() != 'L') ++b.row;
         b.col = 3;
         b.selecting = true;
         b.anchor = {b.row, b.col};
         b.col = std::min(b.col + 12, static_cast<int>(b.lines[static_cast<std::size_t>(b.row)].size()));
         erase_selection(b);
       }},
      {"a long word shortened", long_word, 60,
       [](TextBuffer& b) {
         into_long_word(b);
         edit_key(b, key::kDel);
       }},
      {"Enter", paragraphs, 4, [](TextBuffer& b) { edit_key(b, key::kEnter); }},
      {"Ctrl Y", paragraphs, 4, [](TextBuffer& b) { edit_key(b, key::kCtrlY); }},
      {"Ctrl B after typing", paragraphs, 3,
       [](TextBuffer& b) {
         for (int i = 0; i < 9; ++i) type_character(b, 'c');
         edit_key(b, key::ctrl('b'));
       }},
  };
  for (const Case& c : cases) {
    TextBuffer b = make_text_buffer(c.text, 4, 20, true);
    b.rows = 3;
    b.cols = 20;
    edit_key(b, key::kCtrlPgDn);  // every row wrapped
    b.row = static_cast<int>(b.lines.size()) / 3;
    b.col = static_cast<int>(b.lines[static_cast<std::size_t>(b.row)].size()) / 2;
    keep_in_view(b);
    for (int i = 0; i < c.times; ++i) {
      c.edit(b);
      keep_in_view(b);
      const TextBuffer fresh = make_text_buffer(unfold_unwrapped_text(b), 4, 20, true);
      ASSERT_EQ(buffer_text(b), buffer_text(fresh)) << c.name << ", edit " << i;
      ASSERT_EQ(line_texts(b), line_texts(fresh)) << c.name << ", edit " << i;
    }
    bool left_to_wrap = false;
    for (int r = 0; r < static_cast<int>(b.lines.size()); ++r) left_to_wrap = left_to_wrap || is_unwrapped(b, r);
    EXPECT_TRUE(left_to_wrap || c.text != restless) << c.name << ": the rest left where it stands";
    const std::string before = buffer_text(b);
    edit_key(b, key::kCtrlPgDn);
    EXPECT_EQ(buffer_text(b), before) << c.name;
    TextBuffer fresh = make_text_buffer(unfold_unwrapped_text(b), 4, 20, true);
    unfold_all(fresh);
    EXPECT_EQ(line_texts(b), line_texts(fresh)) << c.name;
    ASSERT_EQ(b.lines.size(), fresh.lines.size()) << c.name;
    for (int r = 0; r < static_cast<int>(b.lines.size()); ++r) {
      ASSERT_FALSE(is_unwrapped(b, r)) << c.name << ": Ctrl PgDn wraps every row";
      ASSERT_EQ(is_soft(b, r), is_soft(fresh, r)) << c.name << ", row " << r;
    }
  }
}

// Paging through a paragraph of megabytes (its rows cut off the front of
// one huge line, a page at a time, the line vector grown for the rows to
// come) after typing at its start, back up, typing on the way: the rows
// are those of a fresh wrap of the same text at every stop, and after
// Ctrl PgDn with their soft ends.
TEST(TextUnfold, PagingThroughAHugeParagraphGivesTheRowsOfAFreshWrap) {
  const std::string text = unfold_restless_paragraph(180000);  // about 1.3 MB
  TextBuffer b = make_text_buffer(text, 4, 78, true);
  b.rows = 21;
  b.cols = 78;
  keep_in_view(b);
  const auto same_as_fresh = [](const TextBuffer& lazy, const char* stop) {
    const TextBuffer fresh = make_text_buffer(unfold_unwrapped_text(lazy), 4, 78, true);
    ASSERT_EQ(buffer_text(lazy), buffer_text(fresh)) << stop;
    ASSERT_EQ(line_texts(lazy), line_texts(fresh)) << stop;
  };
  for (int i = 0; i < 30; ++i) type_character(b, static_cast<char>('a' + i % 26));
  keep_in_view(b);
  for (int i = 0; i < 320; ++i) {
    edit_key(b, key::kPgDn);
    keep_in_view(b);
  }
  EXPECT_GE(b.top, 320 * 21 - 21);
  same_as_fresh(b, "after PgDn");
  for (int i = 0; i < 100; ++i) edit_key(b, key::kPgUp);
  for (int i = 0; i < 5; ++i) type_character(b, 'q');
  type_character(b, ' ');
  for (int i = 0; i < 160; ++i) {
    edit_key(b, key::kPgDn);
    keep_in_view(b);
  }
  same_as_fresh(b, "after PgUp, typing and PgDn");
  edit_key(b, key::kCtrlPgDn);
  TextBuffer fresh = make_text_buffer(unfold_unwrapped_text(b), 4, 78, true);
  unfold_all(fresh);
  ASSERT_EQ(line_texts(b), line_texts(fresh));
  for (int r = 0; r < static_cast<int>(b.lines.size()); ++r) {
    ASSERT_FALSE(is_unwrapped(b, r)) << "Ctrl PgDn wraps every row";
    ASSERT_EQ(is_soft(b, r), is_soft(fresh, r)) << "row " << r;
  }
}

// Many lines ending hard, some short, some empty, some of many rows (cut
// where a batch of wrapped rows ends, the rest left for the next batch):
// paging down to the end and back up wraps them batch by batch, and at
// every stop the rows wrapped so far are those of a fresh wrap of the whole
// text, their soft ends included; an edit between the pages changes
// nothing of that.
TEST(TextUnfold, PagingThroughManyLinesWrapsEachBatchAsAFreshWrap) {
  std::mt19937 rng(38);
  std::string text;
  for (int l = 0; l < 700; ++l) {
    const int kind = static_cast<int>(rng() % 10);
    const int words = kind == 0 ? 0 : kind < 4 ? 2 : kind < 9 ? 6 + static_cast<int>(rng() % 30) : 150;
    for (int w = 0; w < words; ++w) {
      text.append(1 + rng() % 8, static_cast<char>('a' + rng() % 26));
      text += ' ';
    }
    if (l % 97 == 5) text += std::string(45, 'W');  // a word longer than the line length
    text += "\r\n";
  }
  TextBuffer fresh = make_text_buffer(text, 4, 20, true);
  unfold_all(fresh);
  fresh.rows = 100000;  // nothing folded back when typed in
  fresh.cols = 20;
  TextBuffer b = make_text_buffer(text, 4, 20, true);
  b.rows = 3;
  b.cols = 20;
  keep_in_view(b);
  ASSERT_LT(b.lines.size(), fresh.lines.size()) << "rows wrapped ahead of the window";
  // Rows [from, the first not wrapped yet) against the fresh wrap.
  const auto same_rows = [&](int from, const char* stop) {
    for (int r = from; r < b.unwrapped_from && r < static_cast<int>(b.lines.size()); ++r) {
      ASSERT_LT(r, static_cast<int>(fresh.lines.size())) << stop;
      ASSERT_EQ(b.lines[static_cast<std::size_t>(r)], fresh.lines[static_cast<std::size_t>(r)]) << stop << ", row " << r;
      ASSERT_EQ(is_soft(b, r), is_soft(fresh, r)) << stop << ", row " << r;
    }
  };
  int batches = 0;
  for (int last = -1; b.row != last;) {
    last = b.row;
    const int before = b.unwrapped_from;
    edit_key(b, key::kPgDn);
    keep_in_view(b);
    if (b.unwrapped_from != before) ++batches;
    same_rows(std::max(0, before - 1), "paging down");
  }
  same_rows(0, "at the end");
  EXPECT_GT(batches, 5) << "the rows came in batches";
  EXPECT_EQ(b.lines.size(), fresh.lines.size());
  for (int i = 0; i < 40; ++i) edit_key(b, key::kPgUp);
  same_rows(0, "paging up");
  ASSERT_EQ(line_texts(b), line_texts(fresh));
  // A line typed into the middle and the same keys on the whole wrap.
  b.row = fresh.row = static_cast<int>(fresh.lines.size()) / 2;
  b.col = fresh.col = 0;
  for (const char c : std::string("more words typed here ")) {
    type_character(b, c);
    type_character(fresh, c);
  }
  same_rows(0, "after typing");
  ASSERT_EQ(line_texts(b), line_texts(fresh));
  EXPECT_EQ(buffer_text(b), buffer_text(fresh));
}

}  // namespace
}  // namespace xb
