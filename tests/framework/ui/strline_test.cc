#include "framework/ui/strline.h"

#include <gtest/gtest.h>

#include "framework/ui/ui_support.h"
#include "xbase/registry.h"

namespace ui {
namespace {

TEST(StrLine, CutsTheNextLineByTheRules) {
  struct Case {
    const char* text;
    long long width;
    const char* breaks;
    const char* line;
    const char* rest;
  };
  const Case cases[] = {
      {"ABC DEF GHI", 6, nullptr, "ABC ", "DEF GHI"},          // after the blank, which stays
      {"ABCDEFGHI", 6, nullptr, "ABCDEF", "GHI"},              // hard at the width
      {"AB\r\nCD EF", 6, nullptr, "AB", "CD EF"},              // CR LF within the width
      {"ABCDEF\r\nGH", 6, nullptr, "ABCDEF", "GH"},            // the line before CR LF fits exactly
      {"ABCDEFG\r\nH", 6, nullptr, "ABCDEF", "G\r\nH"},        // CR LF too far: cut at the width
      {"AB\rCD", 6, nullptr, "AB", "CD"},                      // a lone CR ends a line
      {"AB\nCD EF GH", 6, nullptr, "AB\nCD ", "EF GH"},        // a lone LF does not
      {"A,B.C;DEFGH", 5, nullptr, "A,B.", "C;DEFGH"},          // the rightmost break character
      {"ab-cd ef", 4, " ,.;:-", "ab-", "cd ef"},               // other break characters
      {"ab-cdef", 4, "", "ab-c", "def"},                       // none at all
      {"short", 10, nullptr, "short", ""},                     // the whole text
      {"", 5, nullptr, "", ""},
      {"abc", 0, nullptr, "a", "bc"},                          // a width below 1 counts as 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    EXPECT_EQ(H_STRLINE(text, c.width, c.breaks ? c.breaks : kLineBreaks), c.line);
    EXPECT_EQ(text, c.rest);
  }
}

TEST(StrLine, StoredExpressionsGetTheRestThroughTheReference) {
  ui::testing::Console console;
  auto cell = std::make_shared<xb::Value>(xb::Value("ABC DEF GHI"));
  EXPECT_EQ(xb::call("H_STRLINE", {xb::make_ref(cell), xb::Value(6)}).str(), "ABC ");
  EXPECT_EQ(cell->str(), "DEF GHI");
  EXPECT_EQ(xb::call("H_STRLINE", {xb::make_ref(cell), xb::Value(4), xb::Value("")}).str(), "DEF ");
}

}  // namespace
}  // namespace ui
