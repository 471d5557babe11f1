/*
 * Checks how values are padded, centred and joined as text, and how the type of an expression is
 * found. The direct calls test the C++ routines, while eval_text reaches them by name and so also
 * proves that they are registered. Each test makes its Console first, which sets up the runtime
 * they work in.
 */
#include "framework/ui/text.h"

#include <gtest/gtest.h>

#include "framework/ui/records.h"
#include "framework/ui/ui_support.h"
#include "xbase/compile.h"

namespace ui {
namespace {

using testing::Console;

TEST(Text, PaddingCutsFromTheLeftAndPadsTheRest) {
  Console c;
  struct Case {
    const char* name;
    std::string got;
    std::string want;
  };
  // The calls run while this table is built. The array {"ab", "cd"} at width 4 is joined to "ab
  // cd", cut after the blank and padded again to "ab  ". A fill character also replaces the
  // joining blank, as in "ab.cd.".
  const Case cases[] = {
      {"padl cuts its first letters", H_PADL(Value("abcdef"), 3), "abc"},
      {"padl pads left", H_PADL(Value("ab"), 4), "  ab"},
      {"padr pads right", H_PADR(Value("ab"), 4, Value("*")), "ab**"},
      {"padc centres", H_PADC(Value("ab"), 5), " ab  "},
      {"padc cuts", H_PADC(Value("abcdef"), 2), "ab"},
      {"number in its STR form", H_PADR(Value::number(12.5, 2), 7), "12.50  "},
      {"long number is cut", H_PADL(Value(1234567), 3), "123"},
      {"date", H_PADR(Value(xb::Date::from_ymd(2024, 3, 1)), 12), "01/03/2024  "},
      {"zero width", H_PADR(Value("abc"), 0), ""},
      {"array joined and cut at a break", H_PADR(make_record({Value("ab"), Value("cd")}), 4), "ab  "},
      {"array elements trimmed", H_PADR(make_record({Value(" ab "), Value("cd ")}), 8), "ab cd   "},
      {"array with a fill character", H_PADR(make_record({Value("ab"), Value("cd")}), 6, Value(".")), "ab.cd."},
      {"array cut at the last blank", H_PADR(make_record({Value("unu,doi"), Value("trei")}), 9), "unu,doi  "},
      {"array with own breaks", H_PADR(make_record({Value("ab-cd")}), 4, Value(), Value(" ")), "ab-c"},
      {"padm fills between", H_PADM("ab", "cd", 6), "ab  cd"},
      {"padm joins what is too long", H_PADM("abcd", "efg", 5), "abcde"},
      {"padm exact", H_PADM("abc", "de", 5), "abcde"},
  };
  for (const Case& k : cases) EXPECT_EQ(k.got, k.want) << k.name;
}

TEST(Text, RoutinesAreRegisteredForStoredExpressions) {
  Console c;
  EXPECT_EQ(xb::eval_text("H_PADR({'ab','cd'},4)").str(), "ab  ");
  EXPECT_EQ(xb::eval_text("H_PADL('abcdef',3) + H_PADM('x','y',4)").str(), "abcx  y");
  EXPECT_EQ(xb::eval_text("H_WTOP(10) + H_WRIGHT(40)").num(), 66);
  EXPECT_EQ(xb::eval_text("H_MLPOS('unu doi trei', 5, 2)").num(), 5);
}

TEST(Text, TypeOfAnExpressionChecksAliasNamesAsExpressions) {
  Console c;
  struct Case {
    const char* text;
    const char* handed;
  };
  // A bare alias name before the arrow is wrapped and a blank after it stays outside; a number or
  // an alias already in parentheses is left alone.
  const Case cases[] = {
      {"abc->cod", "(abc)->cod"},
      {"abc ->cod + _x->y", "(abc) ->cod + (_x)->y"},
      {"1->cod", "1->cod"},
      {"(abc)->cod", "(abc)->cod"},
      {"a+b", "a+b"},
  };
  for (const Case& k : cases) EXPECT_EQ(parenthesize_aliases(k.text), k.handed) << k.text;
  EXPECT_EQ(H_TYPE("1+1"), "N");
  // Text that does not compile gives "UE", while an unknown alias gives a plain "U".
  EXPECT_EQ(H_TYPE("1+"), "UE");
  EXPECT_EQ(H_TYPE("nosuch->cod"), "U");
}

}  // namespace
}  // namespace ui
