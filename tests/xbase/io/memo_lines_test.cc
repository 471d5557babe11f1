/*
 * Checks how a memo text is laid out in lines of a given width: how many there are, what each
 * shows and where each starts in the text. The three functions share one MemoFormat of width, tab
 * size and wrapping, and must agree with each other. Tables of worked cases test them one by one,
 * the registered routines are tried with their optional arguments, and a random run checks that
 * counts, positions and shown lines fit together.
 */
#include "xbase/io/memo_lines.h"

#include <random>
#include <vector>

#include "io_fixture.h"

namespace xb::io {
namespace {

using testing::IoTest;

using MemoLines = IoTest;

const std::string kSoft = "\x8D\n";  // the memo editor's soft break

struct CountCase {
  std::string text;
  int width;
  int tab;
  bool wrap;
  int lines;
};

TEST_F(MemoLines, LineCounts) {
  const std::vector<CountCase> cases = {
      {"", 10, 4, true, 0},
      {"abc", 10, 4, true, 1},
      {"abc\r\n", 10, 4, true, 1},  // the last line end opens no line
      {"abc\r\n\r\n", 10, 4, true, 2},
      {"\r\n", 10, 4, true, 1},
      {"abc\r\ndef", 10, 4, true, 2},
      {"a\nb", 10, 4, true, 2},  // a lone LF ends a line too
      {"a\rb", 10, 4, true, 1},  // a lone CR does not
      {"The quick brown fox", 10, 4, true, 2},
      {"The quick brown fox", 10, 4, false, 1},
      {"abcde fghij", 5, 4, true, 2},  // the blank at the edge is swallowed
      {"abcde fghij ", 5, 4, true, 2},
      {"abcdefghijkl", 5, 4, true, 3},
      {"abc" + kSoft + "def", 10, 4, true, 1},  // soft breaks are wrapped again
      {"abc" + kSoft + "def", 3, 4, true, 2},
      {"\tab\tcd", 8, 4, true, 2},
      {"abcdefghij\r\nxy", 5, 4, false, 2},
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(memo_line_count(c.text, memo_format(c.width, c.tab, c.wrap)), c.lines)
        << "\"" << c.text << "\" width " << c.width << (c.wrap ? "" : " no wrap");
  }
}

struct LineCase {
  std::string text;
  int width;
  int line;
  int tab;
  bool wrap;
  std::string shown;
};

// Every line is filled with blanks to the full width, while a line past the last gives an empty
// string, so the two can be told apart. A word longer than the width starts on a line of its own
// and is then cut: "cdefghij" leaves "ab" alone and continues as "cdefg".
TEST_F(MemoLines, LinesAsShown) {
  const std::vector<LineCase> cases = {
      {"The quick brown fox", 10, 1, 4, true, "The quick "},
      {"The quick brown fox", 10, 2, 4, true, "brown fox "},
      {"The quick brown fox", 10, 3, 4, true, ""},  // past the last line
      {"abcde fghij", 5, 2, 4, true, "fghij"},
      {"abcdefghijkl", 5, 3, 4, true, "kl   "},
      {"ab cdefghij", 5, 1, 4, true, "ab   "},
      {"ab cdefghij", 5, 2, 4, true, "cdefg"},
      {"ab\r\ncd", 5, 2, 4, true, "cd   "},
      {"abcde\r\nfg", 5, 2, 4, true, "fg   "},  // a full line takes its own line end
      {"abc " + kSoft + "def", 10, 1, 4, true, "abc def   "},
      {"\tab\tcd", 8, 1, 4, true, "    ab  "},
      {"\tab\tcd", 8, 2, 4, true, "cd      "},
      {"a\tb", 10, 1, 8, true, "a       b "},
      {"a\tb", 10, 1, 20, true, "a        b"},  // a tab size past the width is cut to width - 1
      {"The quick brown fox", 10, 1, 4, false, "The quick "},
      {"The quick brown fox", 10, 2, 4, false, ""},
      {"abcdefghij\r\nxy", 5, 2, 4, false, "xy   "},
      {"\xA5\xA4 x", 5, 1, 4, true, "\xA5\xA4 x "},
      {"abc", 5, 0, 4, true, "abc  "},  // line 0 reads as line 1
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(memo_line(c.text, memo_format(c.width, c.tab, c.wrap), c.line), c.shown)
        << "\"" << c.text << "\" width " << c.width << " line " << c.line;
  }
}

struct PosCase {
  std::string text;
  int width;
  int line;
  // Counted from 1 in bytes of the text, not in columns shown.
  int pos;
};

TEST_F(MemoLines, LinePositions) {
  const std::vector<PosCase> cases = {
      {"The quick brown fox", 10, 1, 1},
      {"The quick brown fox", 10, 2, 11},
      {"abcde fghij", 5, 2, 7},
      {"ab\r\ncd", 10, 2, 5},
      {"abc", 10, 5, 4},  // past the end: the length plus one
      {"abc" + kSoft + "def ghijkl", 6, 2, 10},
      {"", 10, 1, 1},
  };
  for (const PosCase& c : cases) {
    EXPECT_EQ(memo_line_pos(c.text, memo_format(c.width, 4, true), c.line), c.pos)
        << "\"" << c.text << "\" width " << c.width << " line " << c.line;
  }
}

TEST_F(MemoLines, RoutinesTakeTheClassicArguments) {
  const std::string text = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
  EXPECT_EQ(num("MLCOUNT", {Value(text)}), 2);  // width 79 by default
  EXPECT_EQ(num("MLCOUNT", {Value(text), Value(20)}), 5);
  EXPECT_EQ(run("MEMOLINE", {Value(text), Value(20), Value(2)}).str(), "five six seven eight");
  // "one two three four " is 19 characters, so "five" starts at 20.
  EXPECT_EQ(num("MLPOS", {Value(text), Value(20), Value(2)}), 20);
  // The fourth argument is the tab size: with 2, the tab after "a" fills one column.
  EXPECT_EQ(run("MEMOLINE", {Value("a\tb"), Value(10), Value(1), Value(2)}).str(), "a b       ");
  EXPECT_EQ(num("MLCOUNT", {Value(text), Value(20), Value(4), Value(false)}), 1);
}

// Whatever the text, lines follow one another without gaps or overlaps and
// each fits the width.
TEST_F(MemoLines, LinesCoverTheTextInOrder) {
  std::mt19937 random(7);
  // The blank stands twice to come up more often; CR, LF and 0x8D are drawn singly, so broken
  // halves of line ends occur as well as whole ones.
  const std::string alphabet = "ab  \t\r\n\x8D";
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 60);
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    const MemoFormat f = memo_format(1 + static_cast<int>(random() % 9), 1 + static_cast<int>(random() % 5),
                                     random() % 2 == 0);
    const long long count = memo_line_count(text, f);
    long long previous = 0;
    for (long long line = 1; line <= count; ++line) {
      const long long pos = memo_line_pos(text, f, line);
      // Starting from 0, this demands a first position of at least 1 and a later start for each
      // line, so no line may take up nothing of the text.
      ASSERT_GT(pos, previous) << "line " << line;
      previous = pos;
      ASSERT_EQ(memo_line(text, f, line).size(), static_cast<std::size_t>(f.width));
    }
    // One line past the count has to land just behind the last byte, so the count and the
    // positions end at the same place.
    ASSERT_EQ(memo_line_pos(text, f, count + 1), static_cast<long long>(text.size()) + 1);
    ASSERT_EQ(memo_line(text, f, count + 1), "");
  }
}

}  // namespace
}  // namespace xb::io
