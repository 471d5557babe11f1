/*
 * Checks how numbers become text, how they are rounded and how text is read back as a number.
 * Tables of fixed cases pin the layouts and edge values, while seeded random loops compare results
 * with an independent conversion, from_chars or snprintf. The rounding tests lean on decimal_text:
 * round_half_away must agree with the digits it writes. Tests that change rt().settings do so step
 * by step, so the order of their checks matters.
 */
#include "xbase/stdlib/numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "support/test_runtime.h"

namespace xb {
namespace {

using testing::TestRuntime;

// Takes decimals before width, the reverse of Number's own order, since most cases give no width.
// Width 0 means none is declared: num(5) prints 10 wide, num(12.5, 2, 8) prints 8 wide. The casts
// are needed because braces refuse to narrow an int.
Number num(double v, int decimals = 0, int width = 0) {
  return Number{v, static_cast<std::int8_t>(width), static_cast<std::int8_t>(decimals)};
}

// A width or decimals of -1 stands for an argument left out. With neither given nor declared, the
// width is 10 integer digits plus point and decimals, so 1.5 with one decimal takes 10 + 1 + 1 =
// 12 characters.
TEST(Str, WidthsDecimalsAndOverflow) {
  TestRuntime t;
  struct Case {
    Number n;
    int width;
    int decimals;
    const char* want;
  };
  // Text that does not fit becomes asterisks over the full width, never a cut number. The check
  // follows rounding: 99.995 to 2 decimals is 100.00, six characters for a width of five. A minus
  // counts too, so -1234 does not fit in four.
  const Case cases[] = {
      {num(123.456, 3), 10, 2, "    123.46"},
      {num(5), -1, -1, "         5"},                 // 10 integer digits
      {num(-5), -1, -1, "        -5"},
      {num(1.5, 1), -1, -1, "         1.5"},           // 10 + point + decimals
      {num(12.5, 2, 8), -1, -1, "   12.50"},           // a field's width as is
      {num(12.5, 2, 8), 5, -1, "   13"},               // a width alone means no decimals
      {num(3.7, 1), 5, -1, "    4"},
      {num(-0.4, 1), 5, -1, "    0"},                 // no minus on a zero
      {num(1.005, 3), 5, 2, " 1.01"},
      {num(2.675, 3), 6, 2, "  2.68"},
      {num(1e10), -1, -1, "         10000000000"},   // 20 wide from 1e10 on
      {num(-12345678901.5, 1), -1, -1, "        -12345678901.5"},
      {num(1234567), 5, -1, "*****"},
      {num(-1234), 4, -1, "****"},
      {num(99.995, 3), 5, 2, "*****"},                // rounds up past the width
      {num(std::numeric_limits<double>::infinity()), -1, -1, "********************"},
      {num(std::nan("")), 4, 0, "****"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(str_number(c.n, c.width, c.decimals), c.want) << c.n.value << " " << c.width << "," << c.decimals;
  }
}

// A Value made from a plain double has no decimals of its own: a fraction is shown with the set
// number of decimals, a whole value with none.
TEST(Str, FreeDecimalsFollowSetDecimalsAndFixed) {
  TestRuntime t;
  EXPECT_EQ(str_number(Value(0.1 + 0.2).number()), "         0.30");
  EXPECT_EQ(str_number(Value(2.0).number()), "         2");
  rt().settings.decimals = 4;
  EXPECT_EQ(str_number(Value(1.0 / 3).number()), "         0.3333");
  // Decimals a number carries itself win over the setting of 4 as long as fixed is off.
  EXPECT_EQ(shown_decimals(num(7, 1)), 1);
  // Fixed overrides both rules above: a whole 2 gains four decimals, and the number carrying one
  // decimal is shown with four.
  rt().settings.fixed = true;
  EXPECT_EQ(str_number(num(2)), "         2.0000");
  EXPECT_EQ(shown_decimals(num(7, 1)), 4);
}

TEST(Round, DecimalHalfAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    double want;
  };
  const Case cases[] = {
      {0.1 + 0.2, 2, 0.3},     {1.005, 2, 1.01},      {-1.005, 2, -1.01},  {-2.5, 0, -3},
      {2.5, 0, 3},             {1234.5, -2, 1200},    {1250, -2, 1300},    {-1250, -2, -1300},
      {2580 / 0.9, 0, 2867},   {10.6, 0, 11},         {0.5, 0, 1},         {0.05, 0, 0},
      {0.049, 1, 0.0},         {999.995, 2, 1000},    {5, -1, 10},         {4.9, -1, 0},
      {123.456, 10, 123.456},  {1e300, 2, 1e300},     {1.45, 1, 1.5},      {0, 2, 0},
      {8.325, 2, 8.33},        {1e-320, 2, 0},        {-0.004, 2, 0},      {49999.5, -5, 0},
      {50000, -5, 100000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_half_away(c.value, c.decimals), c.want) << c.value << " to " << c.decimals;
  }
  // Infinity has no digits to round and comes back unchanged.
  EXPECT_TRUE(std::isinf(round_half_away(HUGE_VAL, 2)));
  // The Value also carries the decimals it was rounded to, for later display; rounding to hundreds
  // with -2 records 0, not a negative count.
  const Value r = round_number(0.1 + 0.2, 2);
  EXPECT_EQ(r.num(), 0.3);
  EXPECT_EQ(r.number().decimals, 2);
  EXPECT_EQ(round_number(1234.5, -2).number().decimals, 0);
  // Tested by sign bit because -0.0 == 0.0 holds, so the table above cannot tell a negative zero.
  EXPECT_FALSE(std::signbit(round_half_away(-0.004, 2)));
}

// ROUND's result is the double its rounded shortest form reads back as,
// the digits decimal_text writes: checked on random values of many sizes
// and on values a few binary steps either side of a half (where a product
// with 10^decimals alone would round the wrong way).
TEST(Round, TheDoubleTheRoundedDigitsReadBackAs) {
  TestRuntime t;
  // decimal_text returns digits without a sign and reports the sign through its last argument, so
  // the minus is put back after from_chars. A negative value that rounds to zero reports no sign,
  // which makes the expected result +0.0; the sign bits are compared for that reason.
  const auto check = [](double value, int decimals) {
    bool negative = false;
    const std::string text = decimal_text(value, decimals, negative);
    double want = 0;
    std::from_chars(text.data(), text.data() + text.size(), want);
    if (negative) want = -want;
    const double got = round_half_away(value, decimals);
    EXPECT_EQ(got, want) << std::hexfloat << value << " to " << decimals << " (" << text << ")";
    EXPECT_EQ(std::signbit(got), std::signbit(want)) << value;
  };
  // The fixed seed makes a failing value come up again on the next run.
  std::mt19937_64 random(20261214);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 40000; ++i) {
    const int decimals = static_cast<int>(random() % 9);
    // Sizes run from 10^-4 to 10^8. The remainder is cast to int before 4 is taken off; in the
    // generator's unsigned type, 2 - 4 would wrap to a huge number.
    const double size = std::pow(10.0, static_cast<int>(random() % 13) - 4);
    check(unit(random) * size, decimals);
  }
  for (int i = 0; i < 20000; ++i) {
    const int decimals = static_cast<int>(random() % 9);
    const double scale = std::pow(10.0, decimals);
    const double units = static_cast<double>(random() % 2000000000ULL) * (i % 2 ? -1 : 1);
    // Builds a value half a unit past the last kept digit, away from zero: units 100 with 2
    // decimals gives 100.5 / 100 = 1.005.
    double value = (units + (units < 0 ? -0.5 : 0.5)) / scale;
    // Four steps toward zero, then eight checks moving outward, cover the four doubles below the
    // half, the half as computed and the three above it.
    for (int step = 0; step < 4; ++step) value = std::nextafter(value, 0.0);
    for (int step = 0; step < 8; ++step, value = std::nextafter(value, value < 0 ? -HUGE_VAL : HUGE_VAL)) {
      check(value, decimals);
    }
  }
  // Zeros of both signs, values next to zero, halves on both sides of 2^31 and a value just under
  // one half, each at 0 to 14 decimals.
  for (double value : {0.0, -0.0, 1e-320, -1e-320, 2147483647.5, 2147483648.5, 0.4999999999999999, 1.125, 2.675})
    for (int decimals = 0; decimals <= 14; ++decimals) check(value, decimals);
}

TEST(Round, DecimalTextAndTrimmedForm) {
  TestRuntime t;
  // Starts as true so the first call has to clear it: -0.001 rounds to zero and loses its sign.
  bool negative = true;
  EXPECT_EQ(decimal_text(-0.001, 2, negative), "0.00");
  EXPECT_FALSE(negative);
  EXPECT_EQ(decimal_text(-1234.5, 0, negative), "1235");
  EXPECT_TRUE(negative);
  EXPECT_EQ(decimal_text(1e21, 0, negative), "1000000000000000000000");
  // A value that is not finite has no digits, which the empty text reports.
  EXPECT_EQ(decimal_text(HUGE_VAL, 2, negative), "");

  // Values that are exactly a whole number of hundredths (or of another
  // unit): their own digits, as an independent rounding of the binary value
  // gives them, up to 14 digits and at the edges of the short way.
  const auto exact_case = [](long long units, int decimals) {
    const double value = static_cast<double>(units) / std::pow(10.0, decimals);
    char want[64];
    // The absolute value is printed because decimal_text keeps the sign out of its text.
    std::snprintf(want, sizeof want, "%.*f", decimals, std::fabs(value));
    bool negative = false;
    EXPECT_EQ(decimal_text(value, decimals, negative), want) << units << " / 10^" << decimals;
    EXPECT_EQ(negative, units < 0) << units;
  };
  unsigned long long seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // The upper bits are used, as the low ones of such a generator repeat quickly. The remainder
    // keeps units to 14 digits at most, and the sign alternates.
    const long long units = static_cast<long long>((seed >> 11) % 100000000000000ULL) * (i % 2 ? -1 : 1);
    // Dividing by 10^0 to 10^13 spreads the lengths from 14 digits down to one or none.
    exact_case(units / static_cast<long long>(std::pow(10.0, i % 14)), i % 7);
  }
  for (long long units : {0LL, 1LL, 9LL, 10LL, 99LL, 100LL, 99999999999999LL, -1LL, -99999999999999LL}) {
    for (int decimals = 0; decimals <= 14; ++decimals) exact_case(units, decimals);
  }
  // Past 14 digits, or not exact: the shortest form rounded.
  EXPECT_EQ(decimal_text(123456789012345.67, 2, negative), "123456789012345.67");
  // An exact binary tie: it goes away from zero here, where printf's round-half-to-even would give
  // 0.12.
  EXPECT_EQ(decimal_text(0.125, 2, negative), "0.13");
  EXPECT_EQ(decimal_text(-0.0, 2, negative), "0.00");
  EXPECT_FALSE(negative);

  // number_text pads nothing: the declared width of 6 on the last value is ignored, while a
  // number's own decimals are kept.
  EXPECT_EQ(number_text(num(12)), "12");
  EXPECT_EQ(number_text(num(1.5, 2)), "1.50");
  EXPECT_EQ(number_text(num(-3)), "-3");
  EXPECT_EQ(number_text(num(7, 0, 6)), "7");
}

// Reading skips leading blanks and tabs and stops at the first character that cannot continue the
// number, so "1e3" is 1 and "1,5" is 1. Text with no number gives 0, not an error. Decimals count
// the digits written after the point, trailing zeros included: "007.250" has 3.
TEST(Val, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
    int decimals;
  };
  const Case cases[] = {
      {"123", 123, 0},      {"  -12.50abc", -12.5, 2}, {"0.10", 0.1, 2}, {"1e3", 1, 0},    {"", 0, 0},
      {".5", 0.5, 1},       {"12.", 12, 0},            {"+7", 7, 0},     {"abc", 0, 0},    {"-", 0, 0},
      {"1,5", 1, 0},        {"  \t42", 42, 0},         {"-0", 0, 0},     {"007.250", 7.25, 3},
      {"99999999999999999999", 1e20, 0},
  };
  for (const auto& c : cases) {
    const Value v = val(c.text);
    EXPECT_EQ(v.num(), c.value) << c.text;
    EXPECT_EQ(v.number().decimals, c.decimals) << c.text;
  }
  EXPECT_FALSE(std::signbit(val("-0").num()));
}

// Short and long digit strings, split anywhere by the point, read as the
// correctly rounded double of the decimal (what from_chars gives).
TEST(Val, ReadsTheNearestDoubleOfTheDecimal) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::string digits;
    // Up to 19 digits, more than a double holds exactly, so the long ones test the rounding.
    const int count = 1 + static_cast<int>(random() % 19);
    for (int k = 0; k < count; ++k) digits += static_cast<char>('0' + random() % 10);
    // The point may fall before the first digit or after the last: "123" can become ".123" or
    // "123.".
    const std::size_t point = random() % (digits.size() + 1);
    const std::string text = digits.substr(0, point) + "." + digits.substr(point);
    double want = 0;
    const std::string plain = (point == 0 ? "0" : "") + text;
    std::from_chars(plain.data(), plain.data() + plain.size(), want);
    EXPECT_EQ(val(text).num(), want) << text;
    EXPECT_EQ(val("-" + text).num(), want == 0 ? 0.0 : -want) << text;
  }
}

// The whole text must be a number, with blanks allowed around it and at least one digit. That is
// stricter than val, which reads 12 from "12a".
TEST(Val, NumericTextIsALexicalTest) {
  struct Case {
    const char* text;
    bool numeric;
  };
  const Case cases[] = {
      {"12", true},   {" -12.5 ", true}, {"+.5", true}, {"7.", true},  {"", false},       {" ", false},
      {"-", false},   {".", false},      {"1e3", false}, {"1 2", false}, {"1,5", false}, {"12a", false},
      {"--1", false}, {"1.2.3", false},  {"QOUT(1)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_numeric_text(c.text), c.numeric) << c.text;
}

}  // namespace
}  // namespace xb
