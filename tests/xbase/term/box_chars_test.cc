// Box drawing: SCHAR both ways over the whole table, the character chosen
// for each arrow and mode from the neighbours in the text, and a box drawn
// with the arrows.
#include "xbase/term/box_chars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xbase/term/keys.h"

namespace xb {
namespace {

TEST(BoxChars, SCharBothWays) {
  struct Case {
    const char* code;
    int ch;
    const char* back;  // the code the character gives back (its first row)
  };
  const std::vector<Case> cases = {
      {"  SS", 218, "  SS"}, {"SSSS", 197, "SSSS"}, {" S S", 196, " S S"}, {"S S ", 179, "S S "},
      {"  DD", 201, "  DD"}, {"DDDD", 206, "DDDD"}, {"D D ", 186, "D D "}, {" D D", 205, " D D"},
      {"DSDS", 215, "DSDS"}, {"SDSD", 216, "SDSD"}, {" DS ", 184, " DS "}, {"SD  ", 190, "SD  "},
      {"  S ", 179, "S S "}, {"S   ", 179, "S S "}, {"   S", 196, " S S"}, {" D  ", 205, " D D"},
      {"S D ", ' ', "    "}, {"    ", ' ', "    "}, {"XXXX", ' ', "    "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<unsigned char>(schar(c.code)), c.ch) << c.code;
    EXPECT_EQ(schar_code(static_cast<char>(c.ch)), c.back) << c.code;
  }
  EXPECT_EQ(schar_code('a'), "    ");
  // Every box character of code page 437 from 179 to 218 is in the table.
  for (int ch = 179; ch <= 218; ++ch) EXPECT_NE(schar_code(static_cast<char>(ch)), "    ") << ch;
}

TEST(BoxChars, TheCharacterForEachArrowAndMode) {
  // A cross of single lines around (1,1): above "│", left "─", right "─",
  // below "│".
  TextBuffer cross = make_text_buffer(" \xb3 \r\n\xc4 \xc4\r\n \xb3 ", 4, 80);
  TextBuffer empty = make_text_buffer("", 4, 80);
  struct Case {
    const char* what;
    const TextBuffer* b;
    int arrow;
    char mode;
    int want;
  };
  const std::vector<Case> cases = {
      {"Right alone", &empty, key::kRight, 'S', 196}, {"Left alone", &empty, key::kLeft, 'D', 205},
      {"Down alone", &empty, key::kDown, 'S', 179},   {"Up alone", &empty, key::kUp, 'D', 186},
      {"Down in a cross", &cross, key::kDown, 'S', 197},  // up, left, right read; down the mode
      {"Right, double, in a cross", &cross, key::kRight, 'D', 0},  // "SSSD" is no box character: a blank
  };
  for (const Case& c : cases) {
    const int got = static_cast<unsigned char>(draw_char(*c.b, c.b == &cross ? 1 : 0, c.b == &cross ? 1 : 0,
                                                         c.arrow, c.mode));
    EXPECT_EQ(got, c.want == 0 ? ' ' : c.want) << c.what;
  }
}

TEST(BoxChars, ABoxDrawnWithTheArrows) {
  TextBuffer b = make_text_buffer("", 4, 80);
  b.rows = 10;
  b.cols = 40;
  for (int k : {key::kRight, key::kRight, key::kRight, key::kDown, key::kDown}) EXPECT_TRUE(draw_move(b, k, 'S'));
  EXPECT_EQ(b.lines[0], "\xc4\xc4\xc4\xbf");  // three lines, then the corner
  EXPECT_EQ(b.lines[1], "   \xb3");
  EXPECT_EQ(b.row, 2);
  EXPECT_EQ(b.col, 3);
  for (int k : {key::kLeft, key::kLeft, key::kLeft, key::kUp, key::kUp}) EXPECT_TRUE(draw_move(b, k, 'S'));
  EXPECT_EQ(b.lines[0], "\xc4\xc4\xc4\xbf");
  EXPECT_EQ(b.lines[1], "\xb3  \xb3");
  EXPECT_EQ(b.lines[2], "\xc0\xc4\xc4\xd9");
  EXPECT_TRUE(b.changed);
  // Off the top: nothing.
  EXPECT_FALSE(draw_move(b, key::kUp, 'S'));
  EXPECT_FALSE(draw_move(b, key::kLeft, 'S'));
}

}  // namespace
}  // namespace xb
