#include "formula/extraction/cell_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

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

// The mark compares the number shown with the exact product in decimal,
// however large: amounts up to the largest of an N(15,2) field, factors 1,
// 0.001 and 0.000001, both signs, and ties at half of the last digit shown
// (rounded away from zero).
TEST(CellPicture, RoundingMarksAreExactForLargeValues) {
  xb::testing::TestRuntime t;
  struct Case {
    double value;
    double factor;
    const char* text;
    const char* mark;
  };
  const Case cases[] = {
      {1234567891, 0.001, "1234567.89", "-1"},
      {1416785121.08, 0.001, "1416785.12", "-1"},
      {665297959.97, 0.001, "665297.96", "+1"},
      {-1416785121.08, 0.001, "-1416785.12", "+1"},
      {12345, 0.001, "12.35", "+1"},
      {-12345, 0.001, "-12.35", "-1"},
      {1234565000, 0.000001, "1234.57", "+1"},
      {-1234565000, 0.000001, "-1234.57", "-1"},
      {999999999999.99, 1, "999999999999.99", " 0"},
      {-999999999999.99, 1, "-999999999999.99", " 0"},
      {999999999999.99, 0.001, "1000000000.00", "+1"},
      {999999999999.99, 0.000001, "1000000.00", "+1"},
      {999999994999.99, 0.000001, "999999.99", "-1"},
      {123456789012.34, 0.001, "123456789.01", "-1"},
      {1000, 0.001, "1.00", " 0"},
      {0.01, 0.000001, "0.00", "-1"},
      {-0.01, 0.000001, "0.00", "+1"},
      {0.1 + 0.2, 1, "0.30", " 0"},  // no binary leftovers in the exact value
      {1.15 + 2.3 - 3.45, 1, "0.00", " 0"},  // -4.4e-16: amounts that cancel out
      {1.15 + 2.3 - 3.45, 0.001, "0.00", " 0"},
      {0.004999999999999999, 1, "0.01", "+1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CellText r = B_TRANSFORM(xb::Value(c.value), "9999999999999999.99", true, c.factor);
    EXPECT_EQ(r.text.substr(r.text.find_first_not_of(' ')), c.text);
    EXPECT_EQ(r.mark, c.mark);
  }
}

// The same over many amounts in cents, against whole-number arithmetic:
// c cents times 10^-k shown in cents is c / 10^k rounded half away from
// zero, and the mark is the sign of what that rounding added.
TEST(CellPicture, RoundingMarksAgreeWithWholeNumberArithmetic) {
  xb::testing::TestRuntime t;
  std::mt19937_64 rnd(11);
  const std::int64_t largest = 99999999999999;  // 999999999999.99
  for (int k : {0, 3, 6}) {
    const std::int64_t scale = k == 0 ? 1 : k == 3 ? 1000 : 1000000;
    const double factor = 1.0 / static_cast<double>(scale);
    for (int i = 0; i < 4000; ++i) {
      std::int64_t cents = static_cast<std::int64_t>(rnd() % static_cast<std::uint64_t>(largest + 1));
      if (i % 3 == 0) cents = cents / scale * scale + scale / 2;  // a tie (k > 0)
      if (i % 2 == 0) cents = -cents;
      const std::int64_t magnitude = cents < 0 ? -cents : cents;
      const std::int64_t down = magnitude / scale;
      const std::int64_t shown = (magnitude % scale) * 2 >= scale && scale > 1 ? down + 1 : down;
      const std::int64_t added = shown * scale - magnitude;  // of the magnitude
      const int sign = added == 0 ? 0 : (added > 0) == (cents > 0) ? 1 : -1;
      std::string text = std::to_string(shown / 100) + "." + std::to_string(shown % 100 / 10) +
                         std::to_string(shown % 10);
      if (cents < 0 && shown != 0) text = "-" + text;
      const CellText r =
          B_TRANSFORM(xb::Value(static_cast<double>(cents) / 100.0), "9999999999999999.99", true, factor);
      ASSERT_EQ(r.text, std::string(19 - text.size(), ' ') + text) << cents << " x 10^-" << k;
      ASSERT_EQ(r.mark, sign > 0 ? "+1" : sign < 0 ? "-1" : " 0") << cents << " x 10^-" << k;
    }
  }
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
