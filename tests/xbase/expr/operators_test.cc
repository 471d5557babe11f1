// Literals and operators: each text with its exact result (type, value and
// the decimals it carries), and the classic errors of wrong operands.
#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/expr/expr_support.h"
#include "xbase/runtime.h"

namespace xb {
namespace {

using testing::describe;
using testing::run;
using testing::TestRuntime;

// One expression and what run() must write for it: a type letter, the value and, for numbers, d
// with the count of decimals. Failures begin with E, followed by the subsystem, the sub code and
// the operation, or by the compile message.
struct Case {
  const char* text;
  const char* expected;
};

// The rows run in order in the caller's runtime, so a row sees the assignments of the rows before
// it. A failed row is reported with its text and the rest still run.
void check_all(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(run(c.text), c.expected) << "text: " << c.text;
}

// Some rows fix less obvious rules. A doubled quote is no escape, so 'it''s' reads as two strings
// side by side and does not compile. A gap between commas in an array is NIL, and a parenthesised
// list gives its last item with that item's decimals.
TEST(Literals, EveryKindWithItsDecimals) {
  TestRuntime t;
  check_all({
      {"1.50", "N 1.5 d2"},
      {"42", "N 42 d0"},
      {".5", "N 0.5 d1"},
      {"5.", "N 5 d0"},
      {"-3.25", "N -3.25 d2"},
      {"- 0", "N 0 d0"},
      {"\"abc\"", "C \"abc\""},
      {"'it''s'", "E compile: unexpected string"},
      {"'say \"hi\"'", "C \"say \"hi\"\""},
      {"[a 'b' \"c\"]", "C \"a 'b' \"c\"\""},
      {"\"\"", "C \"\""},
      {".T.", "L .T."},
      {".f.", "L .F."},
      {".Y.", "L .T."},
      {".n.", "L .F."},
      {"NIL", "U"},
      {"nil", "U"},
      {"0d20240229", "D 20240229"},
      {"0d00000000", "D empty"},
      {"{1, \"a\", {2, {}}}", "A {N 1 d0, C \"a\", A {N 2 d0, A {}}}"},
      {"{1,,3}", "A {N 1 d0, U, N 3 d0}"},
      {"(1, \"two\", 3.0)", "N 3 d1"},
      {"{|a, b| a + b}", "B"},
  });
}

TEST(Literals, StringsAreBinarySafe) {
  TestRuntime t;
  // The length is given because the zero byte would end a C string early: two quotes and five
  // bytes make 7.
  const std::string bytes("\"\x00\x80\xff\xb5\xd0\"", 7);
  const Value v = compile(bytes)->call({});
  ASSERT_TRUE(v.is_string());
  EXPECT_EQ(v.str(), std::string("\x00\x80\xff\xb5\xd0", 5));
  EXPECT_EQ(compile(std::string("\"\xc8\" + [\x9f]"))->call({}).str(), "\xc8\x9f");
}

// Sums and differences keep the larger count of decimals, so 1.5 - 2.25 has 2, and products add
// the counts, so 1.5 * 2.25 has 3. Division and powers take SET DECIMALS, even when the result is
// whole: 10 / 2 is 5 with 2 decimals. The remainder takes the sign of the left operand.
TEST(Operators, NumbersKeepTheirClassicDecimals) {
  TestRuntime t;
  check_all({
      {"1.50 + 2", "N 3.5 d2"},
      {"1.5 + 2.25", "N 3.75 d2"},
      {"1.5 - 2.25", "N -0.75 d2"},
      {"1.5 * 2.25", "N 3.375 d3"},
      {"10 / 4", "N 2.5 d2"},
      {"10 / 2", "N 5 d2"},
      {"7 % 3", "N 1 d0"},
      {"-7 % 3", "N -1 d0"},
      {"7.5 % 2", "N 1.5 d2"},
      {"2 ^ 10", "N 1024 d2"},
      {"2 ** 3", "N 8 d2"},
      {"3 - 3", "N 0 d0"},
      {"-(3.5)", "N -3.5 d1"},
      {"+4", "N 4 d0"},
  });
  // SET DECIMALS decides what / gives.
  rt().settings.decimals = 4;
  // The setting changes only the count the number carries. The value itself is not rounded to 4
  // places.
  EXPECT_EQ(run("1 / 3"), "N 0.333333333333333 d4");
}

// A free count is settled when the operator runs: 2.0 counts as 0 decimals and 0.125 as the 2 of
// SET DECIMALS. PART * 1.5 therefore carries 2 + 1 = 3, though its value 0.1875 keeps all four
// places.
TEST(Operators, FreeDecimalsCountAsShown) {
  TestRuntime t;
  rt().vars.assign("WHOLE", Value(2.0));  // a C++ double: free decimals
  rt().vars.assign("PART", Value(0.125));
  check_all({
      {"WHOLE + 1", "N 3 d0"},
      {"PART + 1", "N 1.125 d2"},   // shown with SET DECIMALS
      {"PART * 1.5", "N 0.1875 d3"},
  });
}

// Each text is chosen so that another grouping would give another result. Taken from the right, 2
// ^ 3 ^ 2 would be 512 and not 64, and 10 - 2 - 3 would be 11 and not 5.
TEST(Operators, Precedence) {
  TestRuntime t;
  check_all({
      {"2 + 3 * 4", "N 14 d0"},
      {"(2 + 3) * 4", "N 20 d0"},
      {"2 * 3 ^ 2", "N 18 d2"},
      {"10 - 2 - 3", "N 5 d0"},
      {"100 / 10 / 5", "N 2 d2"},
      {"2 ^ 3 ^ 2", "N 64 d2"},          // left to right
      {"-2 ^ 2", "N 4 d2"},              // unary minus binds tighter
      {"1 + 2 = 3", "L .T."},
      {"1 < 2 = .T.", "L .T."},          // relational: one level, left to right
      {".NOT. 1 = 2", "L .T."},          // .NOT. is looser than relational
      {"! 1 = 2 .AND. .F.", "L .F."},
      {".T. .OR. .F. .AND. .F.", "L .T."},  // .AND. before .OR.
      {"1 = 1 .and. 2 = 2 .Or. .f.", "L .T."},
      {".T..AND..F.", "L .F."},
      {"\"a\" + \"b\" $ \"xaby\"", "L .T."},
  });
}

// Minus on strings moves the trailing blanks of the left operand to the end of the result, so "ab
// " - "cd" stays 6 characters long. Day counts lose their fraction, as 1.9 moves back one day. An
// empty date stays empty, and a step past the year 9999 gives an empty date.
TEST(Operators, StringsAndDates) {
  TestRuntime t;
  check_all({
      {"\"ab\" + \"cd\"", "C \"abcd\""},
      {"\"ab  \" - \"cd\"", "C \"abcd  \""},
      {"\"ab\" - \"cd  \"", "C \"abcd  \""},
      {"\"   \" - \"x\"", "C \"x   \""},
      {"0d20240228 + 2", "D 20240301"},
      {"2 + 0d20240228", "D 20240301"},
      {"0d20240301 - 0d20240228", "N 2 d0"},
      {"0d20240301 - 1", "D 20240229"},
      {"0d20240301 - 1.9", "D 20240229"},
      {"0d00000000 + 1", "D empty"},
      {"0d99991231 + 1", "D empty"},
  });
}

// With EXACT off, strings are compared only over the length of the right operand: "abc" = "ab"
// holds, the reverse does not, and "abc" > "ab" is false because the two count as equal. With
// EXACT on the whole text counts except trailing blanks. The == operator ignores the setting and
// does count blanks.
TEST(Operators, ComparisonsFollowSetExact) {
  TestRuntime t;
  struct Row {
    const char* text;
    const char* exact_off;
    const char* exact_on;
  };
  const Row rows[] = {
      {"\"abc\" = \"ab\"", "L .T.", "L .F."},
      {"\"ab\" = \"abc\"", "L .F.", "L .F."},
      {"\"abc\" = \"\"", "L .T.", "L .F."},
      {"\"abc  \" = \"abc\"", "L .T.", "L .T."},
      {"\"abc\" == \"ab\"", "L .F.", "L .F."},
      {"\"abc\" == \"abc  \"", "L .F.", "L .F."},
      {"\"abc\" != \"ab\"", "L .F.", "L .T."},
      {"\"abc\" <> \"abd\"", "L .T.", "L .T."},
      {"\"abc\" # \"ab\"", "L .F.", "L .T."},
      {"\"abc\" < \"abd\"", "L .T.", "L .T."},
      {"\"abc\" > \"ab\"", "L .F.", "L .T."},
      {"\"abc\" >= \"ab\"", "L .T.", "L .T."},
      {"1 < 2", "L .T.", "L .T."},
      {"2 <= 2", "L .T.", "L .T."},
      {"2 >= 3", "L .F.", "L .F."},
      {"0d20240101 < 0d20240102", "L .T.", "L .T."},
      {".F. < .T.", "L .T.", "L .T."},
      {"NIL == NIL", "L .T.", "L .T."},
      {"NIL = 1", "L .F.", "L .F."},
      {"\"b\" $ \"abc\"", "L .T.", "L .T."},
      {"\"\" $ \"abc\"", "L .F.", "L .F."},
      {"\"abc\" $ \"b\"", "L .F.", "L .F."},
  };
  // Both settings are written on each pass, since the pass before leaves EXACT on.
  for (const Row& r : rows) {
    rt().settings.exact = false;
    EXPECT_EQ(run(r.text), r.exact_off) << r.text << " with EXACT off";
    rt().settings.exact = true;
    EXPECT_EQ(run(r.text), r.exact_on) << r.text << " with EXACT on";
  }
}

// The missing variable is the probe: reading it raises BASE/1003, as the last row shows, so a
// plain result proves that operand was never evaluated.
TEST(Operators, LogicShortCircuits) {
  TestRuntime t;
  check_all({
      {".F. .AND. NO_SUCH_VARIABLE", "L .F."},
      {".T. .OR. NO_SUCH_VARIABLE", "L .T."},
      {"IIF(.T., 1, NO_SUCH_VARIABLE)", "N 1 d0"},
      {"IF(1 > 2, NO_SUCH_VARIABLE, \"b\")", "C \"b\""},
      {".T. .AND. NO_SUCH_VARIABLE", "E BASE/1003 NO_SUCH_VARIABLE"},
  });
}

// Each operator has its own sub code, and the operation is reported in one spelling: != comes back
// as <>. NIL can be tested for equality, but ordering it fails even against NIL.
TEST(Operators, WrongOperandsRaiseTheClassicErrors) {
  TestRuntime t;
  check_all({
      {"1 + \"a\"", "E BASE/1081 +"},
      {"NIL + 1", "E BASE/1081 +"},
      {"\"a\" - 1", "E BASE/1082 -"},
      {"0d20240101 - \"a\"", "E BASE/1082 -"},
      {"\"a\" * 2", "E BASE/1083 *"},
      {"1 / \"a\"", "E BASE/1084 /"},
      {"1 % .T.", "E BASE/1085 %"},
      {"2 ^ \"a\"", "E BASE/1088 ^"},
      {"1 == \"a\"", "E BASE/1070 =="},
      {"1 = \"a\"", "E BASE/1071 ="},
      {"1 != \"a\"", "E BASE/1072 <>"},
      {"1 < \"a\"", "E BASE/1073 <"},
      {"1 <= \"a\"", "E BASE/1074 <="},
      {"1 > \"a\"", "E BASE/1075 >"},
      {"1 >= \"a\"", "E BASE/1076 >="},
      {"NIL < NIL", "E BASE/1073 <"},
      {"{} < {}", "E BASE/1073 <"},
      {"1 $ \"a\"", "E BASE/1109 $"},
      {".NOT. 1", "E BASE/1077 .NOT."},
      {".T. .AND. 1", "E BASE/1078 .AND."},
      {".F. .OR. \"x\"", "E BASE/1079 .OR."},
      {"-\"a\"", "E BASE/1080 -"},
      {"IIF(1, 2, 3)", "E BASE/1066 IIF"},
      {"1 / 0", "E BASE/1340 /"},
      {"1 % 0", "E BASE/1341 %"},
  });
}

TEST(Operators, ErrorBlockSubstitutesAndSeesTheError) {
  TestRuntime t;
  Error seen;
  // Copies the error out, so each check below sees the latest failure, and answers by its kind: 0
  // for a zero divisor, "sub" for anything else.
  rt().error_block = Value(make_block([&](std::span<const Value> args) -> Value {
    seen = *error_of(args[0]);
    return seen.gen_code == ErrorCode::ZeroDiv ? Value(0) : Value("sub");
  }));
  // The answer replaces only the failed operation: 10 / 0 becomes 0 and the sum goes on to 5.
  EXPECT_EQ(run("5 + 10 / 0"), "N 5 d0");
  EXPECT_EQ(seen.gen_code, ErrorCode::ZeroDiv);
  EXPECT_EQ(seen.subsystem, "BASE");
  EXPECT_EQ(seen.sub_code, 1340);
  EXPECT_EQ(seen.description, "Zero divisor");
  EXPECT_TRUE(seen.can_substitute);
  ASSERT_TRUE(seen.args);
  // The arguments are the operands of the division alone, in order. The 5 is not among them.
  EXPECT_EQ(describe(Value(seen.args)), "A {N 10 d0, N 0 d0}");

  EXPECT_EQ(run("7 % 0"), "N 0 d0");
  EXPECT_EQ(seen.sub_code, 1341);

  EXPECT_EQ(run("1 + \"a\""), "C \"sub\"");
  EXPECT_EQ(seen.gen_code, ErrorCode::Arg);
  EXPECT_EQ(seen.sub_code, 1081);
  EXPECT_EQ(seen.operation, "+");
}

// The rows form one sequence. N starts at 1.5; N++ answers the old value and leaves 2.5, ++N
// answers 3.5, N-- answers 3.5 and leaves 2.5, and --N ends at 1.5. Dates step by a day through
// the leap day. Adding or moving a row changes what the later ones must expect.
TEST(Operators, IncrementAndDecrement) {
  TestRuntime t;
  rt().vars.assign("N", Value::number(1.5, 1));
  rt().vars.assign("D", Value(Date::from_ymd(2024, 2, 28)));
  check_all({
      {"N++", "N 1.5 d1"},
      {"N", "N 2.5 d1"},
      {"++N", "N 3.5 d1"},
      {"N--", "N 3.5 d1"},
      {"--N", "N 1.5 d1"},
      {"++D", "D 20240229"},
      {"D++ + 0", "D 20240229"},
      {"D", "D 20240301"},
      {"(N := \"x\")++", "E compile: unexpected '++'"},
  });
  // Strings cannot be stepped, and the two directions report different sub codes.
  rt().vars.assign("S", Value("x"));
  EXPECT_EQ(run("S++"), "E BASE/1086 ++");
  EXPECT_EQ(run("--S"), "E BASE/1087 --");
}

}  // namespace
}  // namespace xb
