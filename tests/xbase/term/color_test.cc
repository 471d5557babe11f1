/*
 * Checks the conversion between colour strings and attributes from 0 to 255, where the foreground
 * fills the low four bits and the background the high four. Single pairs are parsed and named
 * first; then ColorSet spreads a comma-separated list over its five slots.
 */
#include "xbase/term/color.h"

#include <gtest/gtest.h>

namespace xb {
namespace {

// Colour letters combine as bits and + adds 8 to the foreground: RB+/G is 4 + 1 + 8 = 13 over 2,
// so 0x2D. A * on either side, or a + after the slash, sets the top bit, so W/B+ gives 0x97.
TEST(Color, ParsesClassicColourSpecifications) {
  struct Case {
    const char* spec;
    int attr;
  } cases[] = {
      {"W/N", 0x07},   {"W+/B", 0x1F},  {"N/W", 0x70},    {"n/w", 0x70},   {"GR+/N", 0x0E},  {"BG/R", 0x43},
      {"GB/R", 0x43},  {"RB+/G", 0x2D}, {"W+/BG", 0x3F},  {"B", 0x01},     {"/B", 0x10},     {"W*/B", 0x97},
      {"W/B*", 0x97},  {"W/B+", 0x97},  {"W+*/N", 0x8F},  {"I", 0x70},     {"U", 0x01},      {"X", 0x00},
      {"15/1", 0x1F},  {"7/0", 0x07},   {" w+ / r ", 0x4F}, {"W+/N,N/W", 0x0F},
  };
  for (const Case& c : cases) {
    auto a = parse_color(std::string_view(c.spec).substr(0, std::string_view(c.spec).find(',')));
    ASSERT_TRUE(a.has_value()) << c.spec;
    EXPECT_EQ(*a, c.attr) << c.spec;
  }
  EXPECT_FALSE(parse_color("").has_value());
  EXPECT_FALSE(parse_color("   ").has_value());
}

TEST(Color, NamesRoundTrip) {
  for (int a = 0; a < 256; ++a) {
    const std::string name = color_name(static_cast<Attr>(a));
    EXPECT_EQ(parse_color(name), a) << name;
  }
  EXPECT_EQ(color_name(0x1F), "W+/B");
  EXPECT_EQ(color_name(0x70), "N/W");
}

TEST(Color, SetColorStringFillsTheFiveSlotsAndKeepsEmptyOnes) {
  ColorSet set;
  EXPECT_EQ(set.to_string(), "W/N,N/W,N/N,N/N,N/W");
  set.apply("W+/B,N/W,,,W/N");
  EXPECT_EQ(set[kStandard], 0x1F);
  EXPECT_EQ(set[kEnhanced], 0x70);
  EXPECT_EQ(set[kBorder], 0x00);
  EXPECT_EQ(set[kBackground], 0x00);
  EXPECT_EQ(set[kUnselected], 0x07);
  set.apply("GR+/R");  // one item: only the standard slot changes
  EXPECT_EQ(set[kStandard], 0x4E);
  EXPECT_EQ(set[kEnhanced], 0x70);
  EXPECT_EQ(set.to_string(), "GR+/R,N/W,N/N,N/N,W/N");
  // Items count from 0; an empty item and an index past the end both give no value.
  EXPECT_EQ(color_item("W/N,,B/W", 2), 0x71);
  EXPECT_FALSE(color_item("W/N,,B/W", 1).has_value());
  EXPECT_FALSE(color_item("W/N", 4).has_value());
}

}  // namespace
}  // namespace xb
