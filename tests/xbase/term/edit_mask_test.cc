/*
 * Turns values into fixed-width edit buffers and edited buffers back into values, comparing both
 * with tables of expected text. An edit mask is built from a picture and a value, and an empty
 * picture leaves the mask to follow the value's type, width and decimals. The first test goes from
 * value to buffer; the second reads buffers with gaps back, lines up integer digits, judges dates
 * and asks which characters a position takes.
 */
#include "xbase/term/edit_mask.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/stdlib/numbers.h"

namespace xb {
namespace {

TEST(EditMask, BuffersOfValues) {
  testing::TestRuntime t;
  struct Case {
    Value value;
    const char* picture;
    const char* mask;
    const char* buffer;
  } cases[] = {
      {Value::number(12.5, 2, 8), "", "99999.99", "   12.50"},
      {Value::number(-12.5, 2, 8), "", "99999.99", "  -12.50"},
      {Value::number(0, 2, 8), "", "99999.99", "    0.00"},
      {Value::number(-0.001, 2, 8), "", "99999.99", "    0.00"},  // no sign for a rounded zero
      {Value::number(1.005, 2, 8), "", "99999.99", "    1.01"},
      {Value::number(123456, 0, 5), "", "99999", "*****"},      // does not fit
      {Value(7), "", "9999999999", "         7"},              // a free number: ten digits
      {Value(2.5), "", "9999999999.99", "         2.50"},
      {Value::number(1234567.8, 2, 12), "999,999,999.99", "999,999,999.99", "  1,234,567.80"},
      {Value::number(1234.5, 2, 10), "@E 999,999.99", "999,999.99", "  1.234,50"},
      {Value::number(12, 0, 4), "@Z", "9999", "  12"},
      {Value("abc"), "", "XXX", "abc"},
      {Value("abc"), "@!", "!!!", "ABC"},
      {Value("abcdef"), "@S3", "XXXXXX", "abcdef"},
      {Value("1234"), "@R 99-99", "99-99", "12-34"},
      {Value("ab"), "XXXX", "XXXX", "ab  "},
      {Value(Date::from_ymd(2025, 3, 4)), "", "99/99/9999", "04/03/2025"},
      {Value(Date{}), "", "99/99/9999", "  /  /    "},
      {Value(true), "", "L", "T"},
      {Value(false), "Y", "Y", "N"},
  };
  for (const Case& c : cases) {
    const EditMask m = make_edit_mask(c.picture, c.value);
    EXPECT_EQ(m.mask, c.mask) << c.picture << " " << c.buffer;
    EXPECT_EQ(m.buffer_of(c.value), c.buffer) << c.picture << " " << c.buffer;
  }
  EXPECT_EQ(make_edit_mask("@S12K", Value("x")).scroll, 12);
  EXPECT_TRUE(make_edit_mask("@S12K", Value("x")).has('K'));
}

TEST(EditMask, ValuesOfBuffers) {
  testing::TestRuntime t;
  const Value n82 = Value::number(0, 2, 8);
  // Width 8 with 2 decimals gives the mask 99999.99, which all the number buffers below are laid
  // out for.
  const EditMask m = make_edit_mask("", n82);
  struct Case {
    const char* buffer;
    const char* value;
  } cases[] = {
      {"   12.50", "12.50"}, {"12   .5 ", "12.50"}, {"-    .5 ", "-0.50"}, {"1 2 3.  ", "123.00"},
      {"     .  ", "0.00"},  {"  -12.05", "-12.05"}, {"    0. 5", "0.05"},
  };
  for (const Case& c : cases) {
    // Blanks before the point are skipped, so "1 2 3.  " is 123.00, but a blank among the decimals
    // holds its place: "    0. 5" is 0.05 and not 0.50.
    const Value v = m.value_of(c.buffer, n82);
    EXPECT_EQ(number_text(v.number()), c.value) << c.buffer;
    EXPECT_EQ(v.number().width, 8);
  }
  EXPECT_EQ(m.align_integer("12   .5 "), "   12.5 ");
  EXPECT_EQ(m.align_integer("-    .  "), "    -.  ");
  EXPECT_EQ(m.align_integer("0012 .  "), "   12.  ");
  const EditMask thousands = make_edit_mask("999,999.99", n82);
  // Digits are regrouped while they move: 1234 gets its comma again wherever the gaps were.
  EXPECT_EQ(thousands.align_integer("123 4  .  "), "  1,234.  ");
  EXPECT_EQ(thousands.blank_buffer(), "       .  ");

  const EditMask date = make_edit_mask("", Value(Date{}));
  EXPECT_EQ(date.value_of("29/02/2024", Value()).date(), Date::from_ymd(2024, 2, 29));
  EXPECT_TRUE(date.value_of("  /  /    ", Value()).date().empty());
  // A wholly blank date counts as empty, not bad; one that is only begun, or a day the year lacks,
  // is bad.
  EXPECT_FALSE(date.bad_date("  /  /    "));
  EXPECT_TRUE(date.bad_date("29/02/2025"));
  EXPECT_TRUE(date.bad_date("1 /  /    "));

  // Under @R the dash is shown but is no part of the value. Positions count from 0, so 2 is the
  // dash and 3 a digit; accept gives back the character to store, or 0 to refuse it.
  const EditMask r = make_edit_mask("@R 99-99", Value("1234"));
  EXPECT_EQ(r.value_of("56-78", Value()).str(), "5678");
  EXPECT_EQ(r.accept(2, '5'), 0);  // a literal position
  EXPECT_EQ(r.accept(3, 'x'), 0);
  EXPECT_EQ(r.accept(3, '7'), '7');
}

}  // namespace
}  // namespace xb
