#include "xbase/term/text_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xbase/term/keys.h"
#include "xbase/term/text_unfold.h"

namespace xb {
namespace {

namespace k = key;

void expect_within_length(const TextBuffer& b, const std::string& what) {
  for (const TextLine& l : b.lines) EXPECT_LE(static_cast<int>(l.size()), b.line_length) << what << ": " << l;
}

// A text read with word wrap: its soft breaks marked, its long lines
// wrapped after their last blank (a word longer than the line cut at it);
// out again, each soft end is chr(141) LF.
TEST(TextWrap, TextReadAndGivenBack) {
  struct Case {
    std::string in;
    int length;
    std::vector<std::string> lines;
    std::string out;
  } cases[] = {
      {"aaa bbb ccc", 8, {"aaa bbb ", "ccc"}, "aaa bbb \x8d\nccc"},
      {"aaa\x8d\nbbb\r\nccc", 8, {"aaa", "bbb", "ccc"}, "aaa\x8d\nbbb\r\nccc"},  // kept as it was wrapped
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}, "abcd\x8d\nefgh\x8d\nij"},
      {"x\x8d" "y\x8d", 8, {"x\x8dy\x8d"}, "x\x8dy\x8d"},  // chr(141) without LF is a character
      {"ab\x8d\n", 8, {"ab", ""}, "ab\x8d\n"},
      // Stored at another width: a long line ending softly is cut as it stands.
      {"abcdefghij\x8d\nkl\r\nmnopqr", 4, {"abcd", "efgh", "ij", "kl", "mnop", "qr"},
       "abcd\x8d\nefgh\x8d\nij\x8d\nkl\r\nmnop\x8d\nqr"},
  };
  for (const Case& c : cases) {
    const TextBuffer b = make_text_buffer(c.in, 4, c.length, true);
    EXPECT_EQ(line_texts(b), c.lines) << c.in;
    EXPECT_EQ(buffer_text(b), c.out) << c.in;
  }
  // Without wrap a soft break is two bytes of the line and its end.
  EXPECT_EQ(line_texts(make_text_buffer("aaa\x8d\nbbb", 4, 8)), (std::vector<std::string>{"aaa\x8d", "bbb"}));
}

// Keys in a wrapped paragraph: the words move between its lines, the cursor
// stays on its character, a hard line end stays where the user put it.
TEST(TextWrap, EditingKeepsTheParagraphWrapped) {
  struct Case {
    const char* what;
    std::string in;
    int row, col;
    std::vector<int> keys;
    std::string out;
    int out_row, out_col;
  } cases[] = {
      {"typing pushes a word down", "aaa bbb ccc\r\nz", 0, 0, {'x'}, "xaaa \x8d\nbbb ccc\r\nz", 0, 1},
      {"typed back", "aaa bbb ccc", 0, 0, {'x', k::kBackspace}, "aaa bbb \x8d\nccc", 0, 0},
      {"typing at a line's end goes on below", "aaa bbbb", 0, 8, {'b'}, "aaa \x8d\nbbbbb", 1, 5},
      {"a word longer than the line", "", 0, 0, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'},
       "abcdefgh\x8d\nij", 1, 2},
      {"Enter ends the paragraph", "aaa bbb ccc", 0, 4, {k::kEnter}, "aaa \r\nbbb ccc", 1, 0},
      {"Del at a soft end deletes the next character", "aaa bbb ccc", 0, 8, {k::kDel}, "aaa bbb \x8d\ncc", 0, 8},
      {"Backspace after a soft end joins two words", "aaa bbb ccc", 1, 0, {k::kBackspace}, "aaa \x8d\nbbbccc", 1, 3},
      {"Backspace at a hard end joins", "aaa\r\nbb cc dd", 1, 0, {k::kBackspace}, "aaabb \x8d\ncc dd", 0, 3},
      {"Del joining words back", "aaa bbb ccc", 0, 3, {k::kDel}, "aaabbb \x8d\nccc", 0, 3},
      {"Ctrl Y inside the paragraph", "aaa bbb ccc ddd eee fff", 1, 0, {k::kCtrlY}, "aaa bbb \x8d\neee fff", 1, 0},
      {"Ctrl Y of its last line", "aaa bbb ccc\r\nz", 1, 0, {k::kCtrlY}, "aaa bbb \r\nz", 1, 0},
      {"Ctrl N above a wrapped line", "aaa bbb ccc", 1, 0, {k::ctrl('n')}, "aaa bbb \r\n\r\nccc", 1, 0},
      {"Ctrl T takes the next word", "aaa bbb ccc ddd", 0, 4, {k::kCtrlT}, "aaa ccc \x8d\nddd", 0, 4},
  };
  for (const Case& c : cases) {
    TextBuffer b = make_text_buffer(c.in, 4, 8, true);
    b.rows = 5;
    b.cols = 9;
    b.row = c.row;
    b.col = c.col;
    for (int key : c.keys) EXPECT_EQ(edit_key(b, key), KeyEffect::Done) << c.what;
    EXPECT_EQ(buffer_text(b), c.out) << c.what;
    EXPECT_EQ(b.row, c.out_row) << c.what;
    EXPECT_EQ(b.col, c.out_col) << c.what;
    expect_within_length(b, c.what);
  }
}

// Ctrl B joins the paragraph from the cursor's line to its hard end and
// wraps it again, also with wrap off; the cursor goes to the next paragraph.
TEST(TextWrap, CtrlBReformatsTheParagraph) {
  struct Case {
    std::string in;
    bool wrap;
    int row;
    std::string out;
    int out_row;
  } cases[] = {
      {"one two three four\r\nnext", false, 0, "one two \x8d\nthree \x8d\nfour\r\nnext", 3},
      {"aa \x8d\nbb \x8d\ncc\r\nz", true, 0, "aa bb cc\r\nz", 1},
      {"head\r\naa \x8d\nbb \x8d\ncc", true, 1, "head\r\naa bb cc", 1},  // the last paragraph
      {"x\r\n\r\ny", false, 1, "x\r\n\r\ny", 2},                                 // an empty line
  };
  for (const Case& c : cases) {
    TextBuffer b = make_text_buffer(c.in, 4, 8, c.wrap);
    b.rows = 5;
    b.cols = 9;
    b.row = c.row;
    EXPECT_EQ(edit_key(b, k::ctrl('b')), KeyEffect::Done) << c.in;
    EXPECT_EQ(buffer_text(b), c.out) << c.in;
    EXPECT_EQ(b.row, c.out_row) << c.in;
    EXPECT_EQ(b.wrap, c.wrap);
  }
}

// A pasted text is wrapped through all its lines; switching wrap on wraps
// the cursor's paragraph, switching it off leaves the lines as they are.
TEST(TextWrap, PasteAndTheWrapSwitch) {
  TextBuffer b = make_text_buffer("end", 4, 8, true);
  insert_text(b, "aaaa bbbb\r\ncccc dddd eeee \x8d\nffff ");
  EXPECT_EQ(buffer_text(b), "aaaa \x8d\nbbbb\r\ncccc \x8d\ndddd \x8d\neeee \x8d\nffff end");
  expect_within_length(b, "paste");

  TextBuffer off = make_text_buffer("one two three four", 4, 8, false);
  off.row = 0;
  off.col = 0;
  set_wrap(off, true);
  EXPECT_EQ(buffer_text(off), "one two \x8d\nthree \x8d\nfour");
  set_wrap(off, false);
  EXPECT_EQ(edit_key(off, 'x'), KeyEffect::Done);
  EXPECT_EQ(buffer_text(off), "xone two \x8d\nthree \x8d\nfour");
}

// Typing at the start of one long paragraph moves only the lines up to
// where a line's end falls where it fell before.
TEST(TextWrap, AKeyMovesOnlyTheLinesItMust) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "word ";
  TextBuffer b = make_text_buffer(text, 4, 12, true);
  unfold_all(b);
  const std::vector<TextLine> before = b.lines;
  const std::size_t rows = b.lines.size();
  EXPECT_EQ(edit_key(b, 'x'), KeyEffect::Done);
  EXPECT_EQ(b.lines.size(), rows + 0);
  int moved = 0;
  for (std::size_t i = 0; i < rows; ++i) moved += b.lines[i] != before[i] ? 1 : 0;
  EXPECT_LE(moved, 3);
}

}  // namespace
}  // namespace xb
