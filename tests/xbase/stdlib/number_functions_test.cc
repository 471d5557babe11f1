/*
 * Checks the numeric routines together with the layout their results carry. Beside its value a
 * number holds a count of decimals and sometimes a display width, and STR uses both when it gets
 * no length. The tests therefore compare decimals and printed text as well as values. Some go
 * through call() with ready values, others through eval_text(), which evaluates an expression
 * given as text, so layouts pass from one routine to the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "xbase/stdlib/call_checks.h"
#include "support/test_runtime.h"
#include "xbase/compile.h"

namespace xb {
namespace {

using testing::TestRuntime;

TEST(NumberFunctions, StrStrzeroVal) {
  TestRuntime t;
  // Value::number takes value, decimals and width. Without a width, STR gives ten places to the
  // whole part and adds the point and decimals, so 1.5 with one decimal takes 12. A number too
  // long for the length given becomes stars, and a length of 0 counts as none.
  testing::expect_calls({
      {"STR", {123.456, 10, 2}, "    123.46"},
      {"STR", {5}, "         5"},
      {"STR", {Value::number(1.5, 1)}, "         1.5"},
      {"STR", {Value::number(12.5, 2, 8)}, "   12.50"},
      {"STR", {1234567, 5}, "*****"},
      {"STR", {5, 0}, "         5"},
      {"STR", {3.14159, Value(), 2}, "         3.14"},
      {"STR", {3.14159, 6, -1}, "     3"},
      {"STRZERO", {5, 4}, "0005"},
      {"STRZERO", {-5, 5}, "-0005"},
      {"STRZERO", {12.5, 6, 1}, "0012.5"},
      {"STRZERO", {123456, 3}, "***"},
      {"STRZERO", {42}, "0000000042"},
  });
  // VAL stops at the "x" but remembers the two decimals and the width it read, so STR below adds
  // no padding.
  const Value v = call("VAL", {"  -12.50x"});
  EXPECT_EQ(v.num(), -12.5);
  EXPECT_EQ(v.number().decimals, 2);
  EXPECT_EQ(call("STR", {v}).str(), "-12.50");
}

// STR() with no length shows a function's number as wide as the classic
// runtime gives it; stored key texts and layouts count on these widths.
TEST(NumberFunctions, StrOfFunctionResultsHasTheClassicWidths) {
  TestRuntime t;
  struct Case {
    const char* text;
    const char* want;
  };
  // A year takes 5 places, a month or day 3 and RECNO 7. VAL gives the whole part at least 3
  // places, sign included, then adds point and decimals: "1.5" takes 3 + 1 + 1 = 5. Arithmetic
  // drops the width, so the sum is back to 10 places.
  const Case cases[] = {
      {"STR(YEAR(STOD(\"20250315\")))", " 2025"},
      {"STR(YEAR(STOD(\"\")))", "    0"},
      {"STR(MONTH(STOD(\"20250315\")))", "  3"},
      {"STR(MONTH(STOD(\"20251215\")))", " 12"},
      {"STR(DAY(STOD(\"20250315\")))", " 15"},
      {"STR(DAY(STOD(\"20250301\")))", "  1"},
      {"STR(RECNO())", "      0"},
      {"STR(VAL(\"7\"))", "  7"},
      {"STR(VAL(\"\"))", "  0"},
      {"STR(VAL(\"x\"))", "  0"},
      {"STR(VAL(\"-7\"))", " -7"},
      {"STR(VAL(\"1.5\"))", "  1.5"},
      {"STR(VAL(\" 12.25 \"))", " 12.25"},
      {"STR(VAL(\"12345\"))", "12345"},
      {"STR(VAL(\"-12345.5\"))", "-12345.5"},
      {"STR(VAL(\"123456789012\"))", "123456789012"},
      {"STR(VAL(\".50\"))", "  0.50"},
      // Numbers of other functions keep the 10 places of any expression.
      {"STR(LEN(\"abc\"))", "         3"},
      {"STR(AT(\"b\", \"abc\"))", "         2"},
      {"STR(ASC(\"A\"))", "        65"},
      // Arithmetic on them is an expression again.
      {"STR(MONTH(STOD(\"20250315\")) + 1)", "         4"},
      {"STR(VAL(\"7\") * 2)", "        14"},
      // A length given wins.
      {"STR(YEAR(STOD(\"20250315\")), 8)", "    2025"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval_text(c.text).str(), c.want) << c.text;
  // A number that needs more places than the classic width shows whole.
  EXPECT_EQ(str_number(sized_whole(12345678, 7).number()), "12345678");
  // The width of a sized number is a minimum that pads with blanks, unlike a length passed to STR,
  // which gives stars when it is too small.
  EXPECT_EQ(str_number(sized_whole(1234, 7).number()), "   1234");
}

TEST(NumberFunctions, RoundingAndDecimalsOfResults) {
  TestRuntime t;
  struct Case {
    const char* name;
    std::vector<Value> args;
    double value;
    int decimals;
  };
  // ROUND takes halves away from zero and works on the decimal reading: 1.005 is stored slightly
  // below that value, yet gives 1.01. INT cuts toward zero. MOD takes the sign of the divisor, so
  // -1 by 3 is 2 and 1 by -3 is -2. The tie in MAX shows only in the decimals.
  const Case cases[] = {
      {"ROUND", {0.1 + 0.2, 2}, 0.3, 2},
      {"ROUND", {1.005, 2}, 1.01, 2},
      {"ROUND", {-2.5, 0}, -3, 0},
      {"ROUND", {1234.5, -2}, 1200, 0},
      {"ROUND", {2580 / 0.9, 0}, 2867, 0},
      {"INT", {Value::number(7.9, 1)}, 7, 0},
      {"INT", {-7.9}, -7, 0},
      {"ABS", {Value::number(-3.25, 2)}, 3.25, 2},
      {"ABS", {Value::number(-3, 0, 6)}, 3, 0},
      {"MOD", {-1, 3}, 2, 0},
      {"MOD", {1, -3}, -2, 0},
      {"MOD", {-1, -3}, -1, 0},
      {"MOD", {7, 3}, 1, 0},
      {"MOD", {6, -3}, 0, 0},
      {"MOD", {Value::number(5.5, 1), 2}, 1.5, 1},
      {"MAX", {1, 2}, 2, 0},
      {"MIN", {1, 2}, 1, 0},
      {"MAX", {Value::number(2, 2), Value::number(2, 0)}, 2, 2},  // a tie keeps the first
      {"MIN", {Value::number(3, 1), Value::number(2.5, 3)}, 2.5, 3},
      {"SQRT", {16}, 4, 2},
      {"SQRT", {-4}, 0, 2},
      {"EXP", {0}, 1, 2},
  };
  for (const auto& c : cases) {
    const Value v = call(c.name, std::span<const Value>(c.args));
    ASSERT_TRUE(v.is_number()) << c.name;
    // EXPECT_EQ compares doubles exactly, so ROUND must return the very double that 0.3 stands
    // for, not one close to it.
    EXPECT_EQ(v.num(), c.value) << c.name << " " << testing::show(c.args[0]);
    EXPECT_EQ(v.number().decimals, c.decimals) << c.name << " " << testing::show(c.args[0]);
  }
  EXPECT_EQ(call("STR", {call("ROUND", {0.1 + 0.2, 2})}).str(), "         0.30");
  EXPECT_EQ(call("STR", {call("SQRT", {16})}).str(), "         4.00");
  // EXP and LOG each round their result, so this check needs a tolerance.
  EXPECT_NEAR(call("LOG", {call("EXP", {1})}).num(), 1, 1e-12);
  EXPECT_EQ(call("STR", {call("LOG", {0})}).str(), std::string(23, '*'));  // minus infinity
}

TEST(NumberFunctions, MaxMinOfDatesAndWrongTypes) {
  TestRuntime t;
  const Date a = Date::from_ymd(2025, 1, 1);
  const Date b = Date::from_ymd(2025, 6, 30);
  testing::expect_calls({
      {"MAX", {a, b}, b},
      {"MIN", {a, b}, a},
      {"MAX", {false, true}, true},
  });
  // MAX and MIN need two values of the same type, and strings are refused even then. A huge STR
  // length is an error of its own, raised instead of building the string.
  testing::expect_errors({
      {"MAX", {1, "a"}, ErrorCode::Arg, 1093},
      {"MIN", {a, 1}, ErrorCode::Arg, 1092},
      {"MAX", {"a", "b"}, ErrorCode::Arg, 1093},
      {"STR", {"5"}, ErrorCode::Arg, 1099},
      {"STRZERO", {Value()}, ErrorCode::Arg, 1130},
      {"VAL", {5}, ErrorCode::Arg, 1098},
      {"ROUND", {1.5}, ErrorCode::Arg, 1094},
      {"INT", {"7"}, ErrorCode::Arg, 1090},
      {"ABS", {Value()}, ErrorCode::Arg, 1089},
      {"MOD", {1, Value()}, ErrorCode::Arg, 1085},
      {"SQRT", {"4"}, ErrorCode::Arg, 1097},
      {"MOD", {5, 0}, ErrorCode::ZeroDiv, 1341},
      {"STR", {5, 1e9}, ErrorCode::StrOverflow, 1234},
  });
  // Division by zero is the error block's to answer.
  rt().error_block = Value(make_block([](std::span<const Value>) { return Value(0); }));
  // The block's 0 becomes the result, and the call returns normally.
  EXPECT_EQ(call("MOD", {5, 0}).num(), 0);
}

}  // namespace
}  // namespace xb
