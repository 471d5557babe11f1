#include "formula/extraction/cell_picture.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"

namespace formula::extraction {
namespace {

statements::ColumnDefinition column(char type, int width, int decimals = 0) {
  statements::ColumnDefinition c;
  c.heading.assign(1, 'X');
  c.type = type;
  c.width = width;
  c.decimals = decimals;
  return c;
}

// Pictures and empty values by column type.
TEST(CellPicture, PicturesAndEmptyValues) {
  struct Case {
    statements::ColumnDefinition column;
    const char* picture;
    char empty_type;
  };
  const Case cases[] = {
      {column('N', 15, 2), "999999999999.99", 'N'}, {column('N', 5, 0), "99999", 'N'},
      {column('N', 3, 3), ".99", 'N'},             {column('N', 4, 5), ".999", 'N'},
      {column('C', 4), "!!!!", 'C'},                {column('T', 3), "XXX", 'C'},
      {column('D', 8), "@D", 'D'},                  {column('Q', 8), "", 'U'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    EXPECT_EQ(B_BPICTURE(c.column), c.picture);
    EXPECT_EQ(B_IMPLVAL(c.column).type_letter(), c.empty_type);
  }
  EXPECT_EQ(B_IPICTURE('N'), "999999999999.99");
  EXPECT_EQ(B_IPICTURE('T'), std::string(20, 'X'));
}

// Formatting rounds decimally, half away from zero, scales primary numbers
// only, marks the rounding against the exact value and tells an overflow.
TEST(CellPicture, FormattingScalingMarksAndOverflow) {
  xb::testing::TestRuntime t;
  struct Case {
    double value;
    const char* picture;
    bool primary;
    UnitFactor factor;
    const char* text;
    const char* mark;
    bool overflow;
  };
  const Case cases[] = {
      {1234567, "999999999999.99", true, 0.001, "        1234.57", "+1", false},
      {1234567, "999999999999.99", false, 0.001, "     1234567.00", " 0", false},
      {-2.345, "9999.99", true, 1.0, "  -2.35", "-1", false},
      {1.005, "9999.99", true, std::nullopt, "   1.01", " 0", false},
      {0.1 + 0.2, "9.99", true, 1.0, "0.30", " 0", false},
      {12345, "999.99", true, std::nullopt, "***.**", " 0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CellText r = B_TRANSFORM(xb::Value(c.value), c.picture, c.primary, c.factor);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.mark, c.mark);
    EXPECT_EQ(r.overflow, c.overflow);
  }
  EXPECT_EQ(B_TRANSFORM(xb::Value(true), "", true, std::nullopt).text, " ");
  EXPECT_EQ(B_TRANSFORM(xb::Value("abc"), "!!!!", true, std::nullopt).text, "ABC ");
}

// Values brought to a column's type, and stored texts read back.
TEST(CellPicture, ConversionsBetweenTypes) {
  xb::testing::TestRuntime t;
  EXPECT_EQ(B_TRANSFVAL(xb::Value("ab"), column('C', 4)).str(), "AB  ");
  EXPECT_EQ(B_TRANSFVAL(xb::Value(12.5), column('T', 6)).str(), " 12.50");
  EXPECT_EQ(B_TRANSFVAL(xb::Value(" 7.25"), column('N', 6, 2)).num(), 7.25);
  EXPECT_EQ(B_TRANSFVAL(xb::Value(), column('N', 6, 2)).num(), 0);
  EXPECT_TRUE(B_TRANSFVAL(xb::Value(3), column('D', 8)).date().empty());
  EXPECT_EQ(B_1TRANSFORM("  1950.00", column('N', 15, 2)).num(), 1950);
  EXPECT_EQ(B_1TRANSFORM("ABCDEF", column('C', 3)).str(), "ABC");
  EXPECT_EQ(B_1TRANSFORM("01/06/2023", column('D', 8)).date(), xb::Date::from_ymd(2023, 6, 1));
  bool malformed = false;
  EXPECT_EQ(evaluate_unit_factor("  ", &malformed), std::nullopt);
  EXPECT_EQ(evaluate_unit_factor("1/1000", &malformed), 0.001);
  EXPECT_FALSE(malformed);
  EXPECT_EQ(evaluate_unit_factor("1 +", &malformed), 1.0);
  EXPECT_TRUE(malformed);
}

}  // namespace
}  // namespace formula::extraction
