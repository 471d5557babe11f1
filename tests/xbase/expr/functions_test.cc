// The expression layer's routines: EVAL, BREAK, ERRORBLOCK, PROCNAME and
// PROCLINE, the field and variable blocks, and the variable routines.
#include "xbase/functions.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/expr/expr_support.h"
#include "xbase/runtime.h"

namespace xb {
namespace {

using testing::describe;
using testing::FakeFields;
using testing::own_registry;
using testing::run;
using testing::TestRuntime;

// A bare Registry is enough here, because only the flags are read and no routine runs. The flag
// decides what TYPE() may do: it answers UI for a text that calls an impure routine, such as EVAL,
// instead of calling it. A routine that changes variables or the error block must therefore stay
// false.
TEST(ExpressionFunctions, PureOnesAreMarkedSo) {
  Registry r;
  register_expression_functions(r);
  const struct {
    const char* name;
    bool pure;
  } cases[] = {
      {"EVAL", false},        {"TYPE", true},         {"BREAK", false},      {"ERRORBLOCK", false},
      {"PROCNAME", true},     {"PROCLINE", true},     {"FIELDBLOCK", true},  {"FIELDWBLOCK", true},
      {"MEMVARBLOCK", true},  {"__MVPUBLIC", false},  {"__MVPRIVATE", false}, {"__MVEXIST", true},
      {"__MVGET", true},      {"__MVPUT", false},     {"__MVRELEASE", false},
  };
  for (const auto& c : cases) {
    const Function* f = r.find(c.name);
    // Stops the test on a missing name, since the next line reads through the pointer.
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->pure, c.pure) << c.name;
  }
}

TEST(ExpressionFunctions, EvalPassesArgumentsAndReferences) {
  TestRuntime t;
  rt().vars.assign("V", Value(1));
  EXPECT_EQ(run("EVAL({|a, b| a - b}, 10, 4)"), "N 6 d0");
  // The parenthesised list yields its last item, so the result is V read after the block has run.
  // The block's r stands for V itself because of the @, and r := r + 1 takes V from 1 to 2.
  EXPECT_EQ(run("(EVAL({|r| r := r + 1}, @V), V)"), "N 2 d0");
  EXPECT_EQ(run("EVAL(\"not a block\")"), "E BASE/1004 EVAL");
}

// A break leaves a compiled block, a C++ routine and an outer compiled block
// for the nearest protected block, with its value.
TEST(ExpressionFunctions, BreakReachesTheNearestProtect) {
  TestRuntime t;
  Registry& r = own_registry();
  // The frame holds a private variable while the block runs, so a break out of the block has to
  // pass through this C++ scope and run the frame's destructor.
  r.add("CALLIT", [](Args& a) {
    PrivateFrame frame{"INSIDE"};
    return eval(a[0]);
  });
  // Recovers by itself and returns ordinary text, which lets the caller's expression go on as if
  // nothing had been broken.
  r.add("GUARDED", [](Args& a) {
    return protect([&] { return eval(a[0]); },
                   [](const Value& v) { return Value("inner got " + describe(v)); });
  });
  // Shared by both halves of the test: the first must raise it to 1, the second must leave it
  // there.
  int outer_recoveries = 0;
  // BREAK(42) abandons both additions, so the protected call gives 42 itself and not 44.
  const Value outer = protect([] { return compile("CALLIT({|| 1 + BREAK(42)}) + 1")->call({}); },
                              [&](const Value& v) {
                                ++outer_recoveries;
                                return v;
                              });
  EXPECT_EQ(describe(outer), "N 42 d0");
  EXPECT_EQ(outer_recoveries, 1);
  EXPECT_FALSE(rt().vars.exists("INSIDE"));  // the routine's frame was closed

  // GUARDED is nearer than the outer protect and takes the "x". CALLIT then returns normally and
  // the + "!" is still carried out, which is why the expected text ends with an exclamation mark.
  const Value nearest = protect([] { return compile("CALLIT({|| GUARDED({|| BREAK(\"x\")})}) + \"!\"")->call({}); },
                                [&](const Value& v) {
                                  ++outer_recoveries;
                                  return v;
                                });
  EXPECT_EQ(describe(nearest), "C \"inner got C \"x\"!\"");
  EXPECT_EQ(outer_recoveries, 1);
}

TEST(ExpressionFunctions, ErrorBlockFromExpressions) {
  TestRuntime t;
  // Setting a block answers the one it replaces: U the first time, B at the second call below.
  EXPECT_EQ(run("ERRORBLOCK({|e| 0})"), "U");  // no block before
  EXPECT_EQ(run("10 / 0"), "N 0 d0");
  EXPECT_EQ(run("ERRORBLOCK({|e| BREAK(e)})"), "B");
  // The block in force now breaks with the error object, so the failure arrives at protect as a
  // value and no substitute is used.
  const Value got = protect([] { return compile("1 + \"a\"")->call({}); }, [](const Value& v) { return v; });
  ASSERT_NE(error_of(got), nullptr);
  EXPECT_EQ(error_of(got)->sub_code, 1081);
  EXPECT_EQ(run("ERRORBLOCK()"), "B");
  // Whatever the block answers replaces a substitutable failure, NIL too.
  EXPECT_EQ(run("(ERRORBLOCK({|e| NIL}), 1 / 0)"), "U");
}

TEST(ExpressionFunctions, ProcnameAndProcline) {
  TestRuntime t;
  // The frame built last is level 0. PROCNAME(1) steps out to the one built before it, and a level
  // beyond the two gives an empty name, not an error.
  CallFrame outer("X_LIST", 7);
  CallFrame inner("X_OPER", 12);
  EXPECT_EQ(run("PROCNAME()"), "C \"X_OPER\"");
  EXPECT_EQ(run("PROCLINE()"), "N 12 d0");
  EXPECT_EQ(run("PROCLINE(1)"), "N 7 d0");
  EXPECT_EQ(run("PROCNAME(1)"), "C \"X_LIST\"");
  EXPECT_EQ(run("PROCNAME(5)"), "C \"\"");
}

TEST(ExpressionFunctions, FieldAndVariableBlocks) {
  TestRuntime t;
  // This layer's routines alone: another layer may register a name again.
  auto own = std::make_shared<Registry>();
  register_expression_functions(*own);
  rt().registry = own;
  FakeFields fields;
  fields.add_area("SITB");
  fields.add_area("CONT");
  fields.add_field("SITB", "SUMA", 'N', Value(1));
  fields.add_field("CONT", "SUMA", 'N', Value(2));
  // Areas count from 1 in the order they were added, so SITB is current and CONT is area 2.
  fields.set_current(1);
  rt().vars.assign("X", Value("x"));

  // The block reads the field when called without an argument. With one it stores the value and
  // answers what it stored.
  const Value fb = eval_text("FIELDBLOCK(\"suma\")");
  EXPECT_EQ(describe(eval(fb, {})), "N 1 d0");
  EXPECT_EQ(describe(eval(fb, {Value(5)})), "N 5 d0");
  EXPECT_EQ(describe(fields.field("SITB", "SUMA")), "N 5 d0");
  EXPECT_EQ(run("FIELDBLOCK(\"NOSUCH\")"), "U");

  // Bound to area 2 whatever area is current. Both the read and the write must leave area 1
  // selected, which the last check of this group proves.
  const Value wb = eval_text("FIELDWBLOCK(\"SUMA\", 2)");
  EXPECT_EQ(describe(eval(wb, {})), "N 2 d0");
  EXPECT_EQ(describe(eval(wb, {Value(7)})), "N 7 d0");
  EXPECT_EQ(describe(fields.field("CONT", "SUMA")), "N 7 d0");
  EXPECT_EQ(fields.current(), 1);

  const Value mb = eval_text("MEMVARBLOCK(\"x\")");
  EXPECT_EQ(describe(eval(mb, {})), "C \"x\"");
  eval(mb, {Value("y")});
  EXPECT_EQ(describe(rt().vars.get("X")), "C \"y\"");
  EXPECT_EQ(run("MEMVARBLOCK(\"NOSUCH\")"), "U");
}

TEST(ExpressionFunctions, VariableRoutines) {
  TestRuntime t;
  {
    // The inner scope bounds the private variable: PRIV ends with this frame, while PUB1 outlives
    // it and has to be released by name.
    PrivateFrame frame;
    // Names may come as plain strings or inside an array, and both kinds become public.
    EXPECT_EQ(run("__MVPUBLIC(\"PUB1\", {\"PUB2\"})"), "U");
    EXPECT_TRUE(rt().vars.is_public("PUB1"));
    EXPECT_EQ(run("PUB2"), "L .F.");  // the classic initial value
    EXPECT_EQ(run("__MVPRIVATE(\"PRIV\")"), "U");
    EXPECT_EQ(run("__MVEXIST(\"priv\")"), "L .T.");
    EXPECT_EQ(run("__MVPUT(\"PRIV\", 3)"), "N 3 d0");
    EXPECT_EQ(run("__MVGET(\"PRIV\") + 1"), "N 4 d0");
    EXPECT_EQ(run("__MVGET(\"NOSUCH\")"), "E BASE/1003 NOSUCH");
  }
  EXPECT_EQ(run("__MVEXIST(\"PRIV\")"), "L .F.");  // gone with its frame
  EXPECT_EQ(run("__MVEXIST(\"PUB1\")"), "L .T.");
  EXPECT_EQ(run("__MVRELEASE(\"PUB1\")"), "U");
  EXPECT_EQ(run("__MVEXIST(\"PUB1\")"), "L .F.");
}

}  // namespace
}  // namespace xb
