// & macros: whole expressions, names built from pieces, routine and alias
// names, assignment through a macro, and the macros inside block literals
// that take the variable's text when the block is made.
#include "xbase/expr/macro.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/expr/expr_support.h"
#include "xbase/runtime.h"

namespace xb {
namespace {

using testing::describe;
using testing::FakeFields;
using testing::run;
using testing::TestRuntime;

TEST(Macros, TextBecomesCode) {
  TestRuntime t;
  VariableStore& v = rt().vars;
  v.assign("CEXPR", Value("1 + 2 * 3"));
  v.assign("X", Value("Y"));
  v.assign("Y", Value(5));
  v.assign("PRE", Value("FIL"));
  v.assign("ALIAS", Value("sitb"));
  v.assign("FIL_SITB", Value("catalog slot"));
  v.assign("FN", Value("TYPE"));
  v.assign("NUM", Value(1));
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"&CEXPR", "N 7 d0"},
      {"&cExpr + 1", "N 8 d0"},
      {"&X", "N 5 d0"},
      {"&X. * 2", "N 10 d0"},
      {"&PRE._SITB", "C \"catalog slot\""},
      {"fil_&alias", "C \"catalog slot\""},
      {"fil_&alias.", "C \"catalog slot\""},
      {"&PRE._&ALIAS.", "C \"catalog slot\""},
      {"&(\"1\" + \"+1\")", "N 2 d0"},
      {"&FN.(\"1.5\")", "C \"N\""},
      {"&FN (\"X\")", "C \"C\""},
      {"&X := 7", "N 7 d0"},
      {"Y", "N 7 d0"},
      {"&X.AND..T.", "E BASE/1078 .AND."},  // the dot opens .AND.: 7 .AND. .T.
      {"&NUM", "E BASE/1065 &"},
      {"&NOSUCH", "E BASE/1003 NOSUCH"},
      {"&(\"1 +\")", "E BASE/1449 &"},
      {"&(\"1\") := 2", "E BASE/1449 &"},
      {"EVAL({|c| &c}, \"Y + 1\")", "N 8 d0"},  // a parameter's text, taken when run
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.text), c.expected) << c.text;
  try {
    eval_text("1 +");
    FAIL();
  } catch (const ErrorException& e) {
    EXPECT_EQ(e.error.gen_code, ErrorCode::Syntax);
  }
  EXPECT_EQ(describe(eval_text("Y * 2")), "N 14 d0");
}

TEST(Macros, AliasNamesFromText) {
  TestRuntime t;
  FakeFields fields;
  fields.add_area("SITB");
  fields.add_area("CONT");
  fields.add_field("CONT", "SUMA", 'N', Value(3));
  fields.set_current(1);
  rt().vars.assign("A", Value("cont"));
  EXPECT_EQ(run("&A->SUMA"), "N 3 d0");
  EXPECT_EQ(run("&A.->(SUMA + 1)"), "N 4 d0");
  EXPECT_EQ(run("&A->SUMA := 9"), "N 9 d0");
  EXPECT_EQ(describe(fields.field("CONT", "SUMA")), "N 9 d0");
  EXPECT_EQ(fields.current(), 1);
}

TEST(Macros, BlockLiteralsTakeTheTextWhenMade) {
  TestRuntime t;
  VariableStore& v = rt().vars;
  v.assign("NUME", Value("Ion"));
  v.assign("ORAS", Value("Cluj"));
  // The edit block of a form field, made while GETV names the field.
  v.assign("GETV", Value("NUME"));
  const Value get = compile("{|__p|IF(PCOUNT()=0,&getv,(&getv:=__p))}")->call({});
  v.assign("GETV", Value("ORAS"));
  ASSERT_TRUE(get.is_block());
  EXPECT_EQ(get.block()->text(), "{|__p|IF(PCOUNT()=0,NUME,(NUME:=__p))}");
  EXPECT_EQ(describe(eval(get, {})), "C \"Ion\"");
  EXPECT_EQ(describe(eval(get, {Value("Ana")})), "C \"Ana\"");
  EXPECT_EQ(describe(v.get("NUME")), "C \"Ana\"");
  EXPECT_EQ(describe(v.get("ORAS")), "C \"Cluj\"");

  // The same literal made again takes the text of that moment.
  const BlockPtr maker = compile("{|| &getv}");
  const Value first = maker->call({});
  v.assign("GETV", Value("NUME"));
  const Value second = maker->call({});
  EXPECT_EQ(describe(eval(first, {})), "C \"Cluj\"");
  EXPECT_EQ(describe(eval(second, {})), "C \"Ana\"");

  // &(...) and the block's own parameters stay late.
  v.assign("W", Value("NUME"));
  const Value late = compile("{|p| &(W) + &p}")->call({});
  v.assign("W", Value("ORAS"));
  EXPECT_EQ(describe(eval(late, {Value("\"!\"")})), "C \"Cluj!\"");

  // A variable that does not exist fails when the block is made.
  EXPECT_EQ(run("{|| &NOSUCH}"), "E BASE/1003 NOSUCH");
}

}  // namespace
}  // namespace xb
