// Pieces of an imported text line: by separator (numbered and following),
// by position and length, and the quote taken off both ends.
#include "engine/text_pieces.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(TextPieces, BySeparator) {
  TextLineCursor c;
  c.start("A;B;C");
  EXPECT_EQ(piece_by_separator(c, ";", 2), "B");
  EXPECT_EQ(piece_by_separator(c, ";", std::nullopt), "C");  // the one after piece 2
  EXPECT_EQ(piece_by_separator(c, ";", std::nullopt), "");   // past the last
  EXPECT_EQ(piece_by_separator(c, ";", 4), "");
  EXPECT_EQ(piece_by_separator(c, ";", 1), "A");
  EXPECT_EQ(piece_by_separator(c, ";", 3), "C");
  EXPECT_EQ(piece_by_separator(c, ";", 0), "");

  c.start("x;;y");
  EXPECT_EQ(piece_by_separator(c, ";", std::nullopt), "x");
  EXPECT_EQ(piece_by_separator(c, ";", std::nullopt), "");
  EXPECT_EQ(piece_by_separator(c, ";", std::nullopt), "y");

  c.start("a::b::c");  // a separator of two characters
  EXPECT_EQ(piece_by_separator(c, "::", 2), "b");
  // Pieces found from one taken before: rising, again, back, another
  // separator on the same line, a new line.
  c.start("p1;p2:x;p3;p4");
  EXPECT_EQ(piece_by_separator(c, ";", 2), "p2:x");
  EXPECT_EQ(piece_by_separator(c, ";", 4), "p4");
  EXPECT_EQ(piece_by_separator(c, ";", 4), "p4");
  EXPECT_EQ(piece_by_separator(c, ";", 3), "p3");
  EXPECT_EQ(piece_by_separator(c, ":", 2), "x;p3;p4");
  EXPECT_EQ(piece_by_separator(c, ";", 5), "");
  EXPECT_EQ(piece_by_separator(c, ";", 1), "p1");
  c.start("q1;q2");
  EXPECT_EQ(piece_by_separator(c, ";", 2), "q2");
  c.start("abc");
  EXPECT_EQ(piece_by_separator(c, "", 1), "abc");
  EXPECT_EQ(piece_by_separator(c, "", 2), "");
}

TEST(TextPieces, ByLengthFromAPositionOrAfterTheLastPiece) {
  TextLineCursor c;
  c.start("ABCDE");
  EXPECT_EQ(piece_by_length(c, 3, 2), "BCD");
  EXPECT_EQ(piece_by_length(c, 3, std::nullopt), "E");  // after the last piece, cut at the end
  EXPECT_EQ(piece_by_length(c, 3, std::nullopt), "");
  EXPECT_EQ(piece_by_length(c, 2, 9), "");
  EXPECT_EQ(piece_by_length(c, 0, 1), "");
  EXPECT_EQ(piece_by_length(c, 2, 0), "");
  c.start("12;3456");
  EXPECT_EQ(piece_by_separator(c, ";", 1), "12");
  EXPECT_EQ(piece_by_length(c, 2, std::nullopt), "34");  // after the separator that ended piece 1
}

TEST(TextPieces, TheQuoteComesOffOnlyWhenItFramesThePiece) {
  EXPECT_EQ(without_quote("\"A\"", "\""), "A");
  EXPECT_EQ(without_quote("\"\"", "\""), "");
  EXPECT_EQ(without_quote("\"A", "\""), "\"A");
  EXPECT_EQ(without_quote("\"", "\""), "\"");
  EXPECT_EQ(without_quote("'x'", ""), "'x'");
  EXPECT_EQ(without_quote("<<a>>", "<<"), "<<a>>");
  EXPECT_EQ(without_quote("<<a<<", "<<"), "a");
}

TEST(TextPieces, TheCursorExistsOnlyWhileAnImportRuns) {
  EXPECT_EQ(active_text_line(), nullptr);
  TextLineCursor outer, inner;
  {
    ActiveTextLine a(outer);
    {
      ActiveTextLine b(inner);
      EXPECT_EQ(active_text_line(), &inner);
    }
    EXPECT_EQ(active_text_line(), &outer);
  }
  EXPECT_EQ(active_text_line(), nullptr);
}

}  // namespace
}  // namespace engine
