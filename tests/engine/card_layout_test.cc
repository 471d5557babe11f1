// Card lists: the card's width from its parts, its frame and lines, and the
// spacing across and down the paper (also when no card fits).
#include "engine/card_layout.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(CardLayout, WidthsOfThePartsAndTheCard) {
  const CardGeometry name_only = card_geometry({{"Nume", 'C', 10, 0}}, {}, {});
  EXPECT_EQ(name_only.width, 36);

  const CardPart numbers = card_part({{"a", 'N', 8, 2}, {"b", 'N', 6, 0}, {"c", 'C', 4, 0}}, 22);
  EXPECT_EQ(numbers.integers, 6);
  EXPECT_EQ(numbers.decimals, 2);
  EXPECT_EQ(numbers.value, 9);
  EXPECT_EQ(numbers.width, 31);
  EXPECT_EQ(card_part({}, 22).width, 0);

  const CardGeometry both = card_geometry({}, {{"a", 'C', 10, 0}}, {{"b", 'C', 10, 0}});
  EXPECT_EQ(both.width, 32 + 32 + 2 + 2 + 2);
  EXPECT_EQ(both.gap, 70 - 2 - 64 - 2);
  const CardGeometry left_only = card_geometry({}, {{"a", 'C', 10, 0}}, {});
  EXPECT_EQ(left_only.width, 36);
  EXPECT_EQ(left_only.gap, 1);
}

TEST(CardLayout, TheCardsLinesAreAllAsWideAsTheCard) {
  const CardGeometry g = card_geometry({{"Nume", 'C', 10, 0}}, {{"Ore", 'N', 8, 2}}, {{"Tip", 'C', 3, 0}});
  const CardField ore{"Ore", 'N', 8, 2};
  std::vector<std::string> lines =
      card_lines(g, "SC Demo SRL", "Ianuarie 2024", {{"Nume", card_value("Ana\r\nMaria", {"Nume", 'C', 10, 0}, g.header)}},
                 {{"Ore", card_value("   1.50", ore, g.left)}, {"Cost", card_value("75.00", ore, g.left)}},
                 {{"Tip", "SAR"}});
  ASSERT_EQ(lines.size(), 7u);  // top, company, one header field, rule, two body lines, bottom
  EXPECT_EQ(lines[0], "\xDA" + std::string(static_cast<std::size_t>(g.width - 2), '\xC4') + "\xBF");
  EXPECT_EQ(lines[3].front(), '\xC3');
  EXPECT_EQ(lines.back().back(), '\xD9');
  for (const std::string& l : lines) EXPECT_EQ(static_cast<int>(l.size()), g.width);
  EXPECT_NE(lines[2].find("Ana  Maria"), std::string::npos);  // the line end became blanks
  EXPECT_NE(lines[4].find(":     1.50"), std::string::npos);  // right-aligned in i + decimals + 1
  EXPECT_NE(lines[4].find("Tip"), std::string::npos);
  EXPECT_EQ(lines[5].find("Tip"), std::string::npos);

  // Company and period that do not fit on one line take one line each.
  const CardGeometry narrow = card_geometry({{"N", 'C', 1, 0}}, {}, {});
  lines = card_lines(narrow, std::string(20, 'c'), std::string(10, 'p'), {}, {}, {});
  ASSERT_EQ(lines.size(), 4u);
  for (const std::string& l : lines) EXPECT_EQ(static_cast<int>(l.size()), narrow.width);
  EXPECT_TRUE(card_lines(CardGeometry{}, "", "", {}, {}, {}).empty());
}

TEST(CardLayout, Spacing) {
  const CardSpacing two = card_spacing(36, 5, 80, 9999);  // continuous paper
  EXPECT_EQ(two.across, 2);
  EXPECT_EQ(two.gap, (80 - 72) / 2 / 2);
  EXPECT_EQ(two.margin, (80 - 72 - 2 * two.gap * 2) / 2);
  EXPECT_EQ(two.print_width, 80 - two.margin - 1);
  EXPECT_EQ(two.vertical_gap, 1);

  const CardSpacing page = card_spacing(36, 10, 80, 66);
  EXPECT_EQ(page.vertical_gap, (66 - 50) / 5 / 2);
  EXPECT_EQ(page.top_row, (66 - 50 - 2 * page.vertical_gap * 5) / 2);

  const CardSpacing one_down = card_spacing(36, 40, 80, 66);
  EXPECT_EQ(one_down.vertical_gap, 1);
  EXPECT_EQ(one_down.top_row, 0);

  // Wider than the paper and taller than the page: one card, no gap, no margin.
  const CardSpacing none = card_spacing(120, 80, 80, 66);
  EXPECT_EQ(none.across, 1);
  EXPECT_EQ(none.gap, 0);
  EXPECT_EQ(none.margin, 0);
  EXPECT_EQ(none.vertical_gap, 1);
  EXPECT_EQ(card_spacing(0, 0, 80, 66).across, 40);
}

}  // namespace
}  // namespace engine
