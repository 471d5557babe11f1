/*
 * Runs the string functions by name, as a program would call them, and compares results or errors.
 * Most tests hand tables to expect_calls, each row a name, its arguments and the wanted result;
 * wrong calls go to expect_errors with an error code and number. The DESCEND test also compares
 * keys in pairs, since its purpose is the order they sort in. The error test ends by installing an
 * error block, which changes what failing calls return from then on.
 */
#include <gtest/gtest.h>

#include "xbase/stdlib/call_checks.h"
#include "support/test_runtime.h"

namespace xb {
namespace {

using testing::CallCase;
using testing::ErrorCase;
using testing::TestRuntime;

// A default Value is the nil argument: PADR turns it into empty text, while LEN and others raise
// an error.
Value str_nil() { return Value(); }
Value str_arr(std::vector<Value> v) { return Value(make_array(std::move(v))); }

// Positions count from 1, and lengths count bytes, zero bytes included; such texts are built with
// an explicit length because a plain literal would end at the zero. A negative SUBSTR start counts
// from the end, and a start before the text means its beginning. AT's optional limits bound the
// search, but the result is still counted from the start of the text: "l" searched from 4 is found
// at 4.
TEST(StringFunctions, LengthsAndPieces) {
  TestRuntime t;
  HashPtr h = make_hash();
  // One pair, so LEN of the hash is 1.
  h->set(Value("k"), Value(1));
  testing::expect_calls({
      {"LEN", {"abc"}, 3},
      {"LEN", {""}, 0},
      {"LEN", {std::string("a\0b", 3)}, 3},
      {"LEN", {str_arr({1, 2})}, 2},
      {"LEN", {Value(h)}, 1},
      {"SUBSTR", {"hello", 2, 3}, "ell"},
      {"SUBSTR", {"hello", -3}, "llo"},
      {"SUBSTR", {"hello", -3, 2}, "ll"},
      {"SUBSTR", {"hello", 0}, "hello"},
      {"SUBSTR", {"hello", -10}, "hello"},
      {"SUBSTR", {"hello", 6}, ""},
      {"SUBSTR", {"hello", 2, -1}, ""},
      {"SUBSTR", {"hello", 2, 100}, "ello"},
      {"SUBSTR", {"hello", 2, 1e300}, "ello"},
      {"SUBSTR", {"hello", 1, 0}, ""},
      {"SUBSTR", {std::string("a\0bc", 4), 2, 2}, std::string("\0b", 2)},
      {"LEFT", {"hello", 2}, "he"},
      {"LEFT", {"hello", -1}, ""},
      {"LEFT", {"hello", 10}, "hello"},
      {"RIGHT", {"hello", 2}, "lo"},
      {"RIGHT", {"hello", 10}, "hello"},
      {"RIGHT", {"hello", 0}, ""},
      {"AT", {"l", "hello"}, 3},
      {"AT", {"l", "hello", 4}, 4},
      {"AT", {"l", "hello", 5}, 0},
      {"AT", {"", "hello"}, 0},
      {"AT", {"lo", "hello", 1, 4}, 0},
      {"AT", {"lo", "hello", 1, 5}, 4},
      {"AT", {"x", "hello"}, 0},
      {"RAT", {"l", "hello"}, 4},
      {"RAT", {"", "x"}, 0},
      {"RAT", {"z", "hello"}, 0},
  });
}

// STRTRAN's fourth argument is the first occurrence to replace and its fifth how many: from 2, one
// time, "a.b.c.d" becomes "a.b-c.d". Matches do not overlap and replaced text is not searched
// again. STUFF with a start past the end appends, and a negative count removes everything from the
// start position on.
TEST(StringFunctions, ReplacingAndStuffing) {
  TestRuntime t;
  testing::expect_calls({
      {"STRTRAN", {"a.b.c", ".", ""}, "abc"},
      {"STRTRAN", {"a.b.c", "."}, "abc"},
      {"STRTRAN", {"a.b.c", ".", "-", 2}, "a.b-c"},
      {"STRTRAN", {"a.b.c.d", ".", "-", 2, 1}, "a.b-c.d"},
      {"STRTRAN", {"a.b.c", ".", "-", 1, 0}, "a.b.c"},
      {"STRTRAN", {"aaa", "a", "bb"}, "bbbbbb"},
      {"STRTRAN", {"aaaa", "aa", "b"}, "bb"},
      {"STRTRAN", {"abc", "", "x"}, "abc"},
      {"STUFF", {"abcdef", 2, 3, "xyz"}, "axyzef"},
      {"STUFF", {"abcdef", 2, 0, "xyz"}, "axyzbcdef"},
      {"STUFF", {"abcdef", 10, 2, "x"}, "abcdefx"},
      {"STUFF", {"abc", 0, 0, "x"}, "xabc"},
      {"STUFF", {"abcdef", 3, -1, ""}, "ab"},
      {"STUFF", {"abcdef", 3, 100}, "ab"},
  });
}

// Trimming at the right takes spaces only, so a tab stops it. Padding to a shorter width keeps the
// left part, for PADL too. PADC puts the odd fill character on the right: "ab" to 5 gets one space
// before and two after. Numbers are padded from their trimmed text, ignoring a declared width.
// Literals are split after a hex escape, because a following "a" or "b" would be read as part of
// it.
TEST(StringFunctions, CaseTrimAndPadding) {
  TestRuntime t;
  // Expected as 31/12/2025, the runtime's date format at the start of a test; an empty date keeps
  // the slashes and blanks the digits.
  const Date d = Date::from_ymd(2025, 12, 31);
  testing::expect_calls({
      {"UPPER", {"\xC7" "ab\xEE" "1"}, "\xC6" "AB\xDD" "1"},
      {"LOWER", {"\xC6" "AB\xDD" "1"}, "\xC7" "ab\xEE" "1"},
      {"TRIM", {"  a  "}, "  a"},
      {"RTRIM", {"a \t "}, "a \t"},
      {"LTRIM", {"  a  "}, "a  "},
      {"ALLTRIM", {"  a b  "}, "a b"},
      {"ALLTRIM", {"   "}, ""},
      {"PADR", {"ab", 4}, "ab  "},
      {"PADL", {"ab", 4, "*"}, "**ab"},
      {"PADC", {"ab", 5}, " ab  "},
      {"PADC", {"ab", 6, "-"}, "--ab--"},
      {"PADR", {"abcdef", 3}, "abc"},
      {"PADL", {"abcdef", 3}, "abc"},
      {"PADR", {12, 5}, "12   "},
      {"PADL", {Value::number(1.5, 2), 6}, "  1.50"},
      {"PADL", {Value::number(7, 0, 8), 3}, "  7"},
      {"PADR", {d, 12}, "31/12/2025  "},
      {"PADR", {Date{}, 10}, "  /  /    "},
      {"PADR", {str_nil(), 3}, ""},
      {"PADR", {"ab", 0}, ""},
      {"PADR", {"ab", -1}, ""},
      {"REPLICATE", {"ab", 3}, "ababab"},
      {"REPLICATE", {"ab", 0}, ""},
      {"REPLICATE", {"", 1e12}, ""},
      {"SPACE", {3}, "   "},
      {"SPACE", {-1}, ""},
  });
}

// CHR wraps at 256, so 322 gives 66, "B". ASC returns the byte as unsigned: 199, not a negative
// char. The IS tests look at the first byte alone, and ISDIGIT answers false for a number instead
// of raising an error.
TEST(StringFunctions, BytesAndCharacterTests) {
  TestRuntime t;
  testing::expect_calls({
      {"CHR", {65}, "A"},
      {"CHR", {256 + 66}, "B"},
      {"CHR", {0}, std::string(1, '\0')},
      {"CHR", {199}, "\xC7"},
      {"ASC", {"A"}, 65},
      {"ASC", {""}, 0},
      {"ASC", {"\xC7"}, 199},
      {"ISDIGIT", {"1a"}, true},
      {"ISDIGIT", {"a1"}, false},
      {"ISDIGIT", {""}, false},
      {"ISDIGIT", {5}, false},
      {"ISALPHA", {"\xC7x"}, true},
      {"ISALPHA", {"1"}, false},
      {"ISALPHA", {"\xB0"}, false},
      {"ISUPPER", {"\xC6"}, true},
      {"ISUPPER", {"a"}, false},
      {"ISLOWER", {"\xE1"}, true},
      {"ISLOWER", {"A"}, false},
  });
}

// Each byte b becomes 256 - b, with zero left as it is: "A" is 65 and turns into 191, hex BF.
// Numbers are negated, dates are taken from a constant, logicals are flipped and nil stays nil.
TEST(StringFunctions, DescendSortsInReverse) {
  TestRuntime t;
  const Date d = Date::from_ymd(2025, 12, 31);
  testing::expect_calls({
      {"DESCEND", {"AB"}, "\xBF\xBE"},
      {"DESCEND", {std::string(1, '\0')}, std::string(1, '\0')},
      {"DESCEND", {5}, -5},
      {"DESCEND", {0}, 0},
      {"DESCEND", {d}, 5231808.0 - d.day},
      {"DESCEND", {true}, false},
      {"DESCEND", {str_nil()}, str_nil()},
  });
  // Keys made with DESCEND order the other way round, and twice gives back.
  // Keys of one width, as an index holds them.
  const std::string words[] = {"  ", "A ", "AB", "B ", "\xC7 "};
  // The words stand in ascending byte order, so each key must compare greater than the one after
  // it. The first byte of the last word, 199, becomes 57, below the 190 of "B". Applying DESCEND
  // again restores a byte: 256 - 191 is 65.
  for (std::size_t i = 0; i + 1 < std::size(words); ++i) {
    const Value a = call("DESCEND", {words[i]});
    const Value b = call("DESCEND", {words[i + 1]});
    EXPECT_GT(compare(a, b, true), 0) << words[i];
    EXPECT_EQ(call("DESCEND", {a}).str(), words[i]);
  }
  // The earlier date gives the larger number, as its day is subtracted from the same constant.
  EXPECT_GT(call("DESCEND", {Date::from_ymd(2024, 1, 1)}).num(), call("DESCEND", {d}).num());
  // Negating a number keeps the decimals it carries.
  EXPECT_EQ(call("DESCEND", {Value::number(2.5, 2)}).number().decimals, 2);
}

// Arguments are not converted: SUBSTR refuses "1" as a start. TRIM and ALLTRIM share error number
// 1100. Results that would be too long raise StrOverflow even when the count, such as 1e300, fits
// no integer; the STRTRAN row would need 1000 * 100000 = 100,000,000 bytes.
TEST(StringFunctions, WrongArgumentsAndAbsurdSizes) {
  TestRuntime t;
  testing::expect_errors({
      {"LEN", {str_nil()}, ErrorCode::Arg, 1111},
      {"LEN", {5}, ErrorCode::Arg, 1111},
      {"SUBSTR", {5, 1}, ErrorCode::Arg, 1110},
      {"SUBSTR", {"a", "1"}, ErrorCode::Arg, 1110},
      {"SUBSTR", {"a"}, ErrorCode::Arg, 1110},
      {"LEFT", {str_nil(), 1}, ErrorCode::Arg, 1124},
      {"RIGHT", {"a"}, ErrorCode::Arg, 1125},
      {"AT", {1, "a"}, ErrorCode::Arg, 1108},
      {"UPPER", {1}, ErrorCode::Arg, 1102},
      {"LOWER", {str_nil()}, ErrorCode::Arg, 1103},
      {"TRIM", {1}, ErrorCode::Arg, 1100},
      {"ALLTRIM", {str_nil()}, ErrorCode::Arg, 1100},
      {"LTRIM", {Date{}}, ErrorCode::Arg, 1101},
      {"CHR", {"A"}, ErrorCode::Arg, 1104},
      {"ASC", {65}, ErrorCode::Arg, 1107},
      {"STRTRAN", {"a", 1}, ErrorCode::Arg, 1126},
      {"SPACE", {"3"}, ErrorCode::Arg, 1105},
      {"REPLICATE", {"ab", 1e9}, ErrorCode::StrOverflow, 1234},
      {"REPLICATE", {"ab", 1e300}, ErrorCode::StrOverflow, 1234},
      {"SPACE", {1e12}, ErrorCode::StrOverflow, 1234},
      {"PADR", {"a", 1e9}, ErrorCode::StrOverflow, 1234},
      {"PADC", {"a", 1e9}, ErrorCode::StrOverflow, 1234},
      {"STRTRAN", {std::string(1000, 'a'), "a", std::string(100000, 'b')}, ErrorCode::StrOverflow, 1234},
  });
  // The error carries the arguments; an error block may substitute a result.
  const auto e = testing::error_of_call("SUBSTR", {5, 1});
  // Stops the test here if no error or no arguments came back, since the next line reads through
  // both.
  ASSERT_TRUE(e && e->args);
  EXPECT_EQ(e->args->size(), 2u);
  // Installed after the error tables, because from here a failing call returns the block's value
  // as its own result. That holds for a wrong argument and for an absurd size alike.
  rt().error_block = Value(make_block([](std::span<const Value>) { return Value("instead"); }));
  EXPECT_EQ(call("SUBSTR", {5, 1}).str(), "instead");
  EXPECT_EQ(call("SPACE", {1e12}).str(), "instead");
}

}  // namespace
}  // namespace xb
