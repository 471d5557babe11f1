/*
 * Checks transform, which lays out a value by a picture: function letters after "@", then a space
 * and a template, either part optional. The tests are split by the kind of value, as the same
 * letter can act differently on numbers, texts and dates. Most go through transform_check; cases
 * that need changed settings, a zero byte or a reference are checked on their own.
 */
#include "xbase/stdlib/transform.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/compile.h"

namespace xb {
namespace {

using testing::TestRuntime;

struct TransformCase {
  Value value;
  const char* picture;
  const char* want;
};

// A mismatch does not stop the loop, and the picture in the message tells which row failed.
void transform_check(const std::vector<TransformCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(transform(c.value, c.picture), c.want) << "picture \"" << c.picture << "\"";
  }
}

// The sign needs a place of its own: -123 fills "999" with asterisks but fits "9,999", where the
// unused comma's place takes the minus. Overflow keeps the decimal point. "@(" puts its bracket at
// the left edge and "@)" next to the digits; each adds a closing place, left blank for positive
// numbers.
TEST(Transform, NumbersThroughTemplates) {
  TestRuntime t;
  transform_check({
      {1234.5, "@E 999,999.99", "  1.234,50"},
      {1234.5, "@e 999,999.99", "  1.234,50"},
      {1234567.891, "@E 9,999,999.99", "1.234.567,89"},
      {1234567, "999,999", "*******"},
      {12345.6, "999.99", "***.**"},
      {1234.5, "9,999.99", "1,234.50"},
      {12, "999,999", "     12"},
      {0, "@Z 9999", "    "},
      {0, "@z 9999", "    "},
      {12, "@Z 9999", "  12"},
      {-5, "@Z 999", " -5"},
      {123456, "@R 999-999", "123-456"},
      {-5, "999", " -5"},
      {-123, "9,999", " -123"},
      {-1234, "9,999", "*****"},
      {-123, "999", "***"},
      {0.5, "999.99", "  0.50"},
      {0.5, ".99", ".50"},
      {-0.5, ".99", ".**"},
      {1.005, "9.99", "1.01"},
      {-0.001, "9.99", "0.00"},
      {12345.678, "99999.9", "12345.7"},
      {7, "999.", "  7."},
      {12, "***,***", "*****12"},
      {1234, "$$$,$$$", "$$1,234"},
      {12, "# ##", "  12"},
      {5, "@B 999", "5  "},
      {-12, "@( 999", "(12)"},
      {12, "@( 999", " 12 "},
      {-123, "@( 999", "****"},
      {-12, "@) 9999", " (12)"},
      {12, "@) 9999", "  12 "},
      {-123, "@) 999", "****"},
      {-12, "@Q) 9999", " (12)"},  // an unknown letter is ignored
      {-12, "@X 999", " 12 DB"},
      {12, "@X 999", " 12"},
      {12, "@C 999", " 12 CR"},
      {-12, "@CX 999", " 12 DB"},
      {123456, "@S3 999999", "123"},
      {Value::number(12.5, 2, 8), "9999", "  13"},
      {1234, "@! 9999", "1234"},
  });
}

// Without a template the number takes its usual width, and brackets add one character.
// -1234567890.50 already fills its 13 places, so it becomes 14 asterisks.
TEST(Transform, NumbersWithoutTemplateShowAsStr) {
  TestRuntime t;
  transform_check({
      {5, "", "         5"},
      {Value::number(1.5, 2), "", "         1.50"},
      {Value::number(12.5, 2, 8), "", "   12.50"},
      {Value::number(1234.5, 1), "@E", "      1234,5"},
      {0, "@Z", "          "},
      {-7, "@(", "(        7)"},
      {-7, "@)", "        (7)"},
      {Value::number(-125.5, 2), "@)", "      (125.50)"},
      {Value::number(125.5, 2), "@)", "       125.50 "},
      {Value::number(-1234567890.5, 2), "@)", "**************"},  // no room for "("
      {42, "@B", "42        "},
      {Value::number(-3.25, 2), "@X", "         3.25 DB"},
      {1234567, "@x", "   1234567"},
  });
  // The same result must come out when the call is compiled from source text.
  EXPECT_EQ(eval_text("ALLTRIM(TRANSFORM(-125.50, \"@)\"))").str(), "(125.50)");
}

// A template character that is no placeholder overwrites the one in its place: "XX-XX" turns
// "abcdef" into "ab-de", losing the "c". With "@R" it is inserted instead, giving "ab-cd". "@S"
// cuts but never pads.
TEST(Transform, Texts) {
  TestRuntime t;
  transform_check({
      {"abc", "@!", "ABC"},
      {"\xC7" "bc", "@!", "\xC6" "BC"},
      {"abcdef", "XX-XX", "ab-de"},
      {"abcdef", "@R XX-XX", "ab-cd"},
      {"123456", "@R 999-999", "123-456"},
      {"1234567890", "@R (999) 999-9999", "(123) 456-7890"},
      {"ab", "XXXX", "ab  "},
      {"abcdef", "!!XX", "ABcd"},
      {"EUR,USD,RON", "@x XXX,XXX,XXX", "EUR,USD,RON"},
      {"EUR,USD,", "@x XXX,XXX,", "EUR,USD,"},
      {"abcdefghij", "@S5", "abcde"},
      {"abcdefghij", "@S5 !!!!!!!!", "ABCDE"},
      {"abcdefghij", "@xS4 XXXXXXXX", "abcd"},
      {"abc", "@S10", "abc"},
      {"abc", "", "abc"},
      {"abc", "@X", "abc"},
      {"abc", "@x ", "abc"},
      {"a1b2", "ANXY", "a1b2"},
  });
  // Kept out of the table, whose wanted text is a C string and would end at the zero byte.
  EXPECT_EQ(transform(Value(std::string("a\0b", 3)), "XXX"), std::string("a\0b", 3));
}

TEST(Transform, DatesAndLogicals) {
  TestRuntime t;
  const Date d = Date::from_ymd(2025, 12, 31);
  transform_check({
      {d, "@D", "31/12/2025"},
      {d, "", "31/12/2025"},
      {d, "@d", "31/12/2025"},
      {Date{}, "@D", "  /  /    "},
      {d, "@E", "31/12/2025"},
      {d, "@S5", "31/12"},
      {true, "", "T"},
      {false, "L", "F"},
      {true, "Y", "Y"},
      {false, "Y", "N"},
      {true, "@L", "T"},
      {Value(), "", ""},
      {Value(make_array()), "@!", ""},
  });
  // "@D" follows the set format, while "@E" stays day first.
  rt().settings.date_format = "mm/dd/yyyy";
  EXPECT_EQ(transform(d, "@D"), "12/31/2025");
  EXPECT_EQ(transform(d, "@E"), "31/12/2025");
  // The century setting still applies to "@E" and shortens its year to two digits.
  rt().settings.century = false;
  EXPECT_EQ(transform(d, "@E"), "31/12/25");
}

TEST(Transform, ReferencesAreFollowed) {
  TestRuntime t;
  // The picture must apply to the text held in the cell, not to the reference itself.
  auto cell = std::make_shared<Value>(Value("abc"));
  EXPECT_EQ(transform(make_ref(cell), "@!"), "ABC");
}

}  // namespace
}  // namespace xb
