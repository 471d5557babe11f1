#include "xbase/blanks.h"

#include <gtest/gtest.h>

#include <string>

namespace xb {
namespace {

// Only the characters asked for go: a tab inside a field's text is data.
TEST(Blanks, TrimmingTakesOnlyTheCharactersAskedFor) {
  struct Case {
    std::string_view text, all, left, right, blanks_and_tabs;
  };
  const Case cases[] = {
      {"", "", "", "", ""},
      {"   ", "", "", "", ""},
      {"  A B  ", "A B", "A B  ", "  A B", "A B"},
      {"\tA\t", "\tA\t", "\tA\t", "\tA\t", "A"},
      {" \t A \t ", "\t A \t", "\t A \t ", " \t A \t", "A"},
      {"A", "A", "A", "A", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(trimmed(c.text), c.all);
    EXPECT_EQ(trim(c.text), c.all);
    EXPECT_EQ(ltrimmed(c.text), c.left);
    EXPECT_EQ(rtrimmed(c.text), c.right);
    EXPECT_EQ(rtrim(c.text), c.right);
    EXPECT_EQ(trimmed(c.text, kBlanksAndTabs), c.blanks_and_tabs);
    EXPECT_EQ(trim(c.text, kBlanksAndTabs), c.blanks_and_tabs);
  }
  EXPECT_EQ(trimmed("\r\n x \r\n", " \r\n"), "x");
  // Wide fields: the trailing blanks go wherever the last other character
  // falls, in or across any run of eight.
  for (std::size_t text = 0; text <= 17; ++text) {
    for (std::size_t blanks = 0; blanks <= 17; ++blanks) {
      const std::string field = std::string(text, 'x') + std::string(blanks, ' ');
      EXPECT_EQ(rtrimmed(field), std::string(text, 'x')) << text << " " << blanks;
    }
  }
  EXPECT_EQ(rtrim(std::string(9, ' ') + "\t" + std::string(20, ' ')), std::string(9, ' ') + "\t");
}

// A fixed-width field is exactly its width; a column at least its width.
TEST(Blanks, PaddingToAFieldCutsToAColumnDoesNot) {
  struct Case {
    std::string_view text;
    std::size_t width;
    std::string_view padded, widened;
  };
  const Case cases[] = {
      {"", 0, "", ""},       {"", 3, "   ", "   "},         {"AB", 4, "AB  ", "AB  "},
      {"ABCD", 4, "ABCD", "ABCD"}, {"ABCDEF", 4, "ABCD", "ABCDEF"}, {"AB ", 0, "", "AB "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + "/" + std::to_string(c.width));
    EXPECT_EQ(padded(c.text, c.width), c.padded);
    EXPECT_EQ(widened(c.text, c.width), c.widened);
  }
}

}  // namespace
}  // namespace xb
