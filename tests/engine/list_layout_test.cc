// The columnar list's layout: widths, the box-drawn titles and their last
// corners, and the group labels.
#include "engine/list_layout.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Takes ints because codes above 0x7F, such as 0xDA, would be a narrowing error in a braced list
// of signed chars; the cast turns each into its single byte.
std::string ll_bytes(std::initializer_list<int> codes) {
  std::string out;
  for (int c : codes) out += static_cast<char>(c);
  return out;
}

TEST(ListLayout, ColumnWidthsAndTitleDepth) {
  EXPECT_EQ(list_column_width('N', 8, {"Ore", "", "", ""}), 8);
  // The wider of field and title wins: the title's 8 characters beat the field's 3.
  EXPECT_EQ(list_column_width('C', 3, {"Tip nota", "", "", ""}), 8);
  // A 'T' column is capped at 50, so 80 becomes 50 while 30 stays.
  EXPECT_EQ(list_column_width('T', 80, {"", "", "", ""}), 50);
  EXPECT_EQ(list_column_width('T', 30, {"", "", "", ""}), 30);
  EXPECT_EQ(list_column_width('D', 8, {"Data", "", "", ""}), 10);  // 06/03/2026 whole
  EXPECT_TRUE(list_column_open_ended('T', 51));
  EXPECT_FALSE(list_column_open_ended('C', 80));
  // Depth is the last title row filled in any column: "c" in the third row gives 3, though the row
  // above it is empty. Blanks alone count as empty.
  EXPECT_EQ(list_title_depth({{"a", "", "", ""}, {"", "", "c", ""}}), 3);
  EXPECT_EQ(list_title_depth({{" ", "", "", ""}}), 0);
}

TEST(ListLayout, BoxDrawnTitles) {
  // Depth 2 gives four lines: a rule, two title rows and a rule, each 5 wide plus the separator
  // that a last column omits.
  const std::vector<std::string> t = list_column_title(5, 2, {"Ore", "lucr.", "", ""}, false);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0], std::string(5, '\xC4') + "\xC2");
  EXPECT_EQ(t[1], " Ore \xB3");
  EXPECT_EQ(t[2], "lucr.\xB3");
  EXPECT_EQ(t[3], std::string(5, '\xC4') + "\xC1");
  EXPECT_EQ(list_column_title(2, 0, {}, true), (std::vector<std::string>{"\xC4\xC4", "\xC4\xC4"}));

  EXPECT_EQ(list_frame_title(1), (std::vector<std::string>{ll_bytes({0xDA}), ll_bytes({0xB3}), ll_bytes({0xC0})}));
  std::vector<std::string> last = list_extension_title(1);
  // Changes the lines in place, so the right-hand corners are checked on the same vector.
  close_last_title(last);
  EXPECT_EQ(last, (std::vector<std::string>{ll_bytes({0xBF}), ll_bytes({0xB3}), ll_bytes({0xD9})}));
  // Of the 3 spare positions, the odd one goes to the right; text that is too long keeps its left
  // part.
  EXPECT_EQ(centred("ab", 5), " ab  ");
  EXPECT_EQ(centred("abcdef", 3), "abc");
}

TEST(ListLayout, GroupLabelsTrimTheKey) {
  EXPECT_EQ(group_header_label("Tip nota ", "SAR  ", false), " Tip nota: SAR");
  EXPECT_EQ(group_header_label("Tip", "A", true), " Tip: A (continuare)");
  EXPECT_EQ(group_total_label("A    "), " Total A:");
  EXPECT_EQ(group_short_label(" B "), " B:");
  // The limit is inclusive: 11 positions still fit in 11, but not in 10.
  EXPECT_TRUE(needs_extra_label_line(3 + 8, 10));
  EXPECT_FALSE(needs_extra_label_line(3 + 8, 11));
}

}  // namespace
}  // namespace engine
