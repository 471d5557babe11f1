// Compiled expressions: names and their resolution, blocks and their
// parameters, arrays and hashes, calls, references, fields and aliases,
// objects, and the faults of bad or hostile text.
#include "xbase/compile.h"

#include <gtest/gtest.h>

#include <string>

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

// Taking an initializer_list lets a test write the arguments in braces; the first value in the
// list becomes the block's first parameter.
Value call_block(const Value& block, std::initializer_list<Value> args) { return eval(block, args); }

TEST(Names, VariablesResolveAtRunTimeAndAssignmentCreatesPrivates) {
  TestRuntime t;
  // Compiled before TOTAL exists and kept for the whole test. This one block must give 42 from the
  // PUBLIC 21 and later 10 from the PRIVATE 5, so neither the value nor the variable may be fixed
  // at compile time.
  BlockPtr b = compile("Total * 2");
  EXPECT_EQ(run("Total * 2"), "E BASE/1003 TOTAL");
  rt().vars.declare_public("TOTAL", Value(21));
  EXPECT_EQ(describe(b->call({})), "N 42 d0");
  {
    // The lower-case name must hide the same variable as TOTAL. Because the frame is in place
    // first, the assignment below changes the private one and leaves 21 in the PUBLIC.
    PrivateFrame frame{"total"};
    rt().vars.assign("TOTAL", Value(5));
    EXPECT_EQ(describe(b->call({})), "N 10 d0");  // the PRIVATE hides the PUBLIC
    // A comma list needs parentheses or a block body around it. The text fails to compile, so
    // nothing in it runs and FRESH is not yet created.
    EXPECT_EQ(run("Fresh := 3, fresh + 1"), "E compile: unexpected ','");
    EXPECT_EQ(run("(Fresh := 3, fresh + 1)"), "N 4 d0");
    EXPECT_TRUE(rt().vars.exists("FRESH"));
    EXPECT_FALSE(rt().vars.is_public("FRESH"));
    EXPECT_EQ(run("__MVRELEASE(\"total\"), TOTAL"), "E compile: unexpected ','");
    // The release in the line above never ran, as that text did not compile; TOTAL is still 5
    // until this one drops it.
    EXPECT_EQ(run("(__MVRELEASE(\"total\"), TOTAL)"), "N 21 d0");  // released: the PUBLIC shows
  }
  EXPECT_FALSE(rt().vars.exists("FRESH"));  // vanished with its frame
  EXPECT_EQ(run("M->Total + MEMVAR->TOTAL"), "N 42 d0");
  EXPECT_EQ(run("_My_Var1 := 7"), "N 7 d0");
  EXPECT_EQ(run("_my_var1"), "N 7 d0");
}

// The cases share X and S and depend on their order: X goes 10, 15, 14, 28, 7, 3, 9, 3. The
// division brings in two decimals, which stay with X until the plain assignment of 4 sets it and Y
// afresh, so that X + Y is 8 with none.
TEST(Names, CompoundAssignments) {
  TestRuntime t;
  rt().vars.assign("X", Value(10));
  rt().vars.assign("S", Value("ab"));
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"X += 5", "N 15 d0"},   {"X -= 1", "N 14 d0"},  {"X *= 2", "N 28 d0"},    {"X /= 4", "N 7 d2"},
      {"X %= 4", "N 3 d2"},    {"X ^= 2", "N 9 d2"},   {"X **= 0.5", "N 3 d2"},  {"S += \"c\"", "C \"abc\""},
      {"X := Y := 4", "N 4 d0"}, {"X + Y", "N 8 d0"},  {"S -= 1", "E BASE/1082 -"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.text), c.expected) << c.text;
  EXPECT_EQ(describe(rt().vars.get("S")), "C \"abc\"");  // a failed compound assignment stores nothing
}

TEST(Blocks, ParametersArgumentsAndNesting) {
  TestRuntime t;
  const Value mul = compile("{|a, b| a * b}")->call({});
  ASSERT_TRUE(mul.is_block());
  EXPECT_EQ(describe(call_block(mul, {Value(6), Value::number(1.5, 1)})), "N 9 d1");
  EXPECT_THROW(call_block(mul, {Value(6)}), ErrorException);  // b is NIL

  // A comma list gives its last value; parameters can be assigned.
  const Value bump = compile("{|n| n := n + 1, n * 10}")->call({});
  // The body may hold a comma list without parentheses. With 4, n becomes 5 and the last
  // expression gives 50.
  EXPECT_EQ(describe(call_block(bump, {Value(4)})), "N 50 d0");

  // Nested blocks see the parameters of the blocks around them, even after
  // those returned; parameters hide variables of the same name.
  rt().vars.assign("X", Value(1000));
  const Value adder = compile("{|x| {|y| x + y}}")->call({});
  // Each call of the outer block makes a frame of its own, so the two inner blocks keep different
  // values of x: 10 + 5 and 20 + 5. The variable X, 1000, must not be picked up by either.
  const Value add10 = call_block(adder, {Value(10)});
  const Value add20 = call_block(adder, {Value(20)});
  EXPECT_EQ(describe(call_block(add10, {Value(5)})), "N 15 d0");
  EXPECT_EQ(describe(call_block(add20, {Value(5)})), "N 25 d0");
  // The third block has no parameters, yet the innermost one must still reach a and b through it.
  // Here x is no parameter at any level, so it is the variable: 1 + 2 + 3 + 1000.
  const Value deep = compile("{|a| {|b| {|| {|c| a + b + c + x}}}}")->call({});
  const Value inner = call_block(call_block(call_block(deep, {Value(1)}), {Value(2)}), {});
  EXPECT_EQ(describe(call_block(inner, {Value(3)})), "N 1006 d0");

  // PCOUNT() counts what the caller passed, extra arguments included.
  const Value count = compile("{|a, b| PCOUNT()}")->call({});
  EXPECT_EQ(describe(call_block(count, {})), "N 0 d0");
  EXPECT_EQ(describe(call_block(count, {Value(1)})), "N 1 d0");
  EXPECT_EQ(describe(call_block(count, {Value(1), Value(2), Value(3)})), "N 3 d0");
  // The count belongs to the call of the block that contains PCOUNT(). The outer call passed two
  // arguments, but the inner one passed none, so the answer is 0.
  const Value outer_count = compile("{|a| {|| PCOUNT()}}")->call({});
  EXPECT_EQ(describe(call_block(call_block(outer_count, {Value(1), Value(2)}), {})), "N 0 d0");
  // A compiled text is itself a block and can be called with arguments, though it has no parameter
  // names to reach them by.
  EXPECT_EQ(describe(eval(Value(compile("PCOUNT()")), {Value(1), Value(2)})), "N 2 d0");
  EXPECT_EQ(run("EVAL({|| PCOUNT()}, 1, 2)"), "N 2 d0");
  EXPECT_EQ(run("EVAL({||})"), "U");
}

TEST(Blocks, KeepTheFrameTheyAreMadeInOnlyWhenTheyUseIt) {
  TestRuntime t;
  // The inner block, stored in its maker's parameter, would otherwise hold
  // that frame while the frame holds it: a cycle never freed.
  const Value inner = compile("EVAL({|x| x := {|| 1}, x}, 0)")->call({});
  // This copy of the pointer is the second owner counted below. A third would mean that the
  // maker's frame, whose x holds the block, was still alive.
  const BlockPtr p = inner.block();
  EXPECT_EQ(p.use_count(), 2);  // `inner` and `p`: the frame has gone
  EXPECT_EQ(describe(eval(inner, {})), "N 1 d0");
  // A block that uses the outer parameter keeps the frame.
  const Value keeper = compile("EVAL({|x| {|| x}}, 5)")->call({});
  EXPECT_EQ(describe(eval(keeper, {})), "N 5 d0");
  // The middle block does not mention x itself, only the block inside it does. It must keep the
  // frame all the same, or x would be gone when the innermost block is made and called.
  const Value frameless = compile("EVAL({|x| {|| {|| x}}}, 6)")->call({});
  EXPECT_EQ(describe(eval(eval(frameless, {}), {})), "N 6 d0");
}

TEST(Blocks, KeepTheirSourceText) {
  TestRuntime t;
  EXPECT_EQ(compile("FIELD1 + 2")->text(), "FIELD1 + 2");
  const Value b = compile("IIF(.T., {|x| x+1 }, NIL)")->call({});
  // The text runs from the opening brace to the closing one exactly as written, with the blank
  // before the closing brace and without the IIF around it.
  EXPECT_EQ(b.block()->text(), "{|x| x+1 }");
  const Value nested = compile("{|| {|y| y}}")->call({});
  EXPECT_EQ(call_block(nested, {}).block()->text(), "{|y| y}");
}

TEST(Arrays, SharedByReferenceAndIndexed) {
  TestRuntime t;
  ArrayPtr rows = make_array({Value(make_array({Value(1), Value("a")})), Value(make_array({Value(2), Value("b")}))});
  rt().vars.assign("ROWS", Value(rows));
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"ROWS[2][2]", "C \"b\""},
      {"ROWS[2, 1]", "N 2 d0"},
      {"ROWS[1][1] := 10", "N 10 d0"},
      {"ROWS[1, 2] += \"z\"", "C \"az\""},
      {"ROWS[2][1]++", "N 2 d0"},
      {"(COPY := ROWS[1], COPY[1] := 99, ROWS[1][1])", "N 99 d0"},  // the same array
      {"{1, 2}[2]", "N 2 d0"},
      {"ROWS[3]", "E BASE/1132 array access"},
      {"ROWS[0]", "E BASE/1132 array access"},
      {"ROWS[1.9][1]", "N 99 d0"},
      {"ROWS[\"1\"]", "E BASE/1132 array access"},
      {"ROWS[3] := 1", "E BASE/1133 array assign"},
      {"ROWS[1][1][1]", "E BASE/1068 array access"},
      {"ROWS[1][1][1] := 2", "E BASE/1069 array assign"},
  };
  // Run in order on the same rows, so later cases see earlier changes. The increment returns the
  // old 2 and leaves 3. COPY is a second name for the first row, so its 99 shows in ROWS. The
  // subscript 1.9 is cut to 1. ROWS[1][1] is then a number, and subscripting it gives 1068 or 1069
  // instead of a bound error.
  for (const auto& c : cases) EXPECT_EQ(run(c.text), c.expected) << c.text;
  EXPECT_EQ(describe(Value(rows)), "A {A {N 99 d0, C \"az\"}, A {N 3 d0, C \"b\"}}");
}

TEST(Arrays, BoundErrorsCanBeSubstituted) {
  TestRuntime t;
  rt().vars.assign("A", Value(make_array({Value(1)})));
  // Answers -1 for a failed read and -2 for any other error. A[5] + 10 thus becomes -1 + 10 = 9,
  // while the failed assignment gives 3 and not -2: there the block's answer is not used as the
  // value.
  rt().error_block = Value(make_block([](std::span<const Value> args) -> Value {
    return Value(error_of(args[0])->sub_code == 1132 ? -1 : -2);
  }));
  EXPECT_EQ(run("A[5] + 10"), "N 9 d0");
  EXPECT_EQ(run("A[5] := 3"), "N 3 d0");  // the assignment's value; nothing stored
  EXPECT_EQ(describe(rt().vars.get("A")), "A {N 1 d0}");
}

TEST(Arrays, HashesKeepTheirCaseAndAutoAddRules) {
  TestRuntime t;
  HashPtr h = make_hash();
  h->set(Value("Key"), Value(1));
  rt().vars.assign("H", Value(h));
  EXPECT_EQ(run("H[\"Key\"]"), "N 1 d0");
  EXPECT_EQ(run("H[\"KEY\"]"), "E BASE/1132 array access");
  EXPECT_EQ(run("H[\"new\"] := 2"), "N 2 d0");  // auto-add on assignment
  EXPECT_EQ(run("H[\"new\"] + H[\"Key\"]"), "N 3 d0");
  // Switched after the keys were stored, so the flag must govern lookups of existing entries too:
  // "KEY" now finds "Key".
  h->case_match = false;
  EXPECT_EQ(run("H[\"KEY\"]"), "N 1 d0");
  h->auto_add = false;
  EXPECT_EQ(run("H[\"other\"] := 1"), "E BASE/1133 array assign");
  h->default_value = Value("none");
  EXPECT_EQ(run("H[\"other\"]"), "C \"none\"");
  // Only "Key" and "new" are there: neither the refused assignment nor the read answered by the
  // default added "other".
  EXPECT_EQ(h->size(), 2u);
}

TEST(Calls, LookedUpWhenCalledAndCachedUntilTheRegistryChanges) {
  TestRuntime t;
  Registry& r = own_registry();
  BlockPtr b = compile("Twice (3) + Twice(x)");
  rt().vars.assign("X", Value(1));
  try {
    // The routine is still unknown here. This failure must not be remembered, as the same block
    // has to find TWICE once it is added.
    b->call({});
    FAIL() << "an unknown routine must fail when called";
  } catch (const ErrorException& e) {
    EXPECT_EQ(e.error.gen_code, ErrorCode::NoFunc);
    EXPECT_EQ(e.error.operation, "TWICE");
  }
  // Registered in lower case and called as Twice: 3 * 2 + 1 * 2 = 8.
  r.add("twice", [](Args& a) { return Value(a.num(0) * 2); });
  EXPECT_EQ(describe(b->call({})), "N 8 d0");
  // Replaces a routine the block has already called. A stale cached lookup would give 8 again; the
  // new one gives 9 + 3 = 12.
  r.add("TWICE", [](Args& a) { return Value(a.num(0) * 3); });
  EXPECT_EQ(describe(b->call({})), "N 12 d0");

  // Classic argument passing: omitted arguments are NIL, extra ones counted.
  r.add("SHOWARGS", [](Args& a) {
    // The count comes first, then one type letter per argument. In ShowArgs(,1,) the last comma
    // opens a third, omitted argument, hence 3:UNU, while empty parentheses pass none.
    std::string s = std::to_string(a.count()) + ":";
    for (std::size_t i = 0; i < a.count(); ++i) s += a[i].type_letter();
    return Value(s);
  });
  EXPECT_EQ(run("ShowArgs()"), "C \"0:\"");
  EXPECT_EQ(run("ShowArgs(,1,)"), "C \"3:UNU\"");
  EXPECT_EQ(run("ShowArgs(1, \"a\", {}, {||}, .T., 0d20240101)"), "C \"6:NCABLD\"");
}

TEST(Calls, ReferencesLetTheRoutineAssign) {
  TestRuntime t;
  Registry& r = own_registry();
  // Stores its second argument through its first and tells whether the first was a reference.
  // Without the @ the store does not reach the caller's variable.
  r.add("SETREF", [](Args& a) {
    a.set(0, a[1]);
    return Value(a.is_ref(0));
  });
  rt().vars.assign("V", Value(1));
  EXPECT_EQ(run("SETREF(@V, 5)"), "L .T.");
  EXPECT_EQ(describe(rt().vars.get("V")), "N 5 d0");
  EXPECT_EQ(run("SETREF(V, 6)"), "L .F.");  // by value: unchanged
  EXPECT_EQ(describe(rt().vars.get("V")), "N 5 d0");
  EXPECT_EQ(run("SETREF(@M->NEWONE, \"n\")"), "L .T.");  // created when needed
  EXPECT_EQ(describe(rt().vars.get("NEWONE")), "C \"n\"");

  rt().vars.assign("A", Value(make_array({Value(1), Value(2)})));
  EXPECT_EQ(run("SETREF(@A[2], 7)"), "L .T.");
  EXPECT_EQ(describe(rt().vars.get("A")), "A {N 1 d0, N 7 d0}");
  // Reports the access error 1132, not the assignment error 1133, although the routine was going
  // to assign: a reference does not add an element.
  EXPECT_EQ(run("SETREF(@A[3], 7)"), "E BASE/1132 array access");

  // A block parameter by reference, and a reference passed on through a block.
  EXPECT_EQ(run("EVAL({|p| SETREF(@p, 9), p}, 1)"), "N 9 d0");
  // Here p already refers to V, so @p must lead on to V and the 11 lands there.
  EXPECT_EQ(run("(EVAL({|p| SETREF(@p, 11)}, @V), V)"), "N 11 d0");
  EXPECT_EQ(run("(EVAL({|p| p := 12}, @V), V)"), "N 12 d0");
}

TEST(Fields, ResolvedBeforeVariablesAndThroughAliases) {
  TestRuntime t;
  // Declared after the runtime so that it goes first: its destructor clears the runtime's field
  // resolver, which must still exist then.
  FakeFields fields;
  fields.add_area("SITB");
  fields.add_area("CONT");
  fields.add_field("SITB", "SUMA", 'N', Value::number(12.5, 2, 12));
  fields.add_field("SITB", "NOTE", 'M', Value("memo text"));
  fields.add_field("CONT", "SUMA", 'N', Value::number(100, 2, 12));
  fields.add_field("CONT", "CONT", 'C', Value("4111"));
  fields.set_current(1);
  rt().vars.assign("SUMA", Value(1));

  // The areas count from 1 in the order added, so (2) is CONT. FakeFields takes an alias of up to
  // five digits as an area number, whether or not a table is there: 99999 is selected and only the
  // field is missing. The text -1 is not all digits, so it is looked up as a name and fails with
  // 1002.
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"SUMA", "N 12.5 d2"},  // the field hides the variable
      {"M->SUMA", "N 1 d0"},
      {"FIELD->SUMA", "N 12.5 d2"},
      {"_FIELD->suma", "N 12.5 d2"},
      {"cont->suma + sitb->SUMA", "N 112.5 d2"},
      {"CONT->CONT", "C \"4111\""},
      {"(\"CONT\")->SUMA", "N 100 d2"},
      {"(2)->SUMA", "N 100 d2"},
      {"CONT->(SUMA * 2)", "N 200 d2"},
      {"(\"cont\")->(SUMA + 1)", "N 101 d2"},
      {"CONT->NOSUCH", "E BASE/1003 NOSUCH"},
      {"FIELD->NOSUCH", "E BASE/1003 NOSUCH"},
      {"NOAREA->SUMA", "E BASE/1002 NOAREA"},
      {"(\"NOAREA\")->(1)", "E BASE/1002 NOAREA"},
      {"(-1)->SUMA", "E BASE/1002 -1"},
      {"(99999)->SUMA", "E BASE/1003 SUMA"},  // an area with no table
      {"SUMA := 3", "N 3 d0"},  // assigns the field
      {"M->SUMA", "N 1 d0"},
      {"CONT->SUMA += 1", "N 101 d2"},
      {"(\"CONT\")->CONT := \"5\"", "C \"5\""},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.text), c.expected) << c.text;
  // No decimals now: FakeFields stores the assigned value as it is, replacing the 12.5 with its
  // two.
  EXPECT_EQ(describe(fields.field("SITB", "SUMA")), "N 3 d0");
  EXPECT_EQ(describe(fields.field("CONT", "CONT")), "C \"5\"");
  EXPECT_EQ(fields.current(), 1);
}

TEST(Fields, TheAreaIsRestoredEvenWhenTheExpressionFails) {
  TestRuntime t;
  FakeFields fields;
  fields.add_area("SITB");
  fields.add_area("CONT");
  fields.add_field("CONT", "SUMA", 'N', Value(1));
  fields.set_current(1);
  EXPECT_EQ(run("CONT->(SUMA + \"x\")"), "E BASE/1081 +");
  EXPECT_EQ(fields.current(), 1);
  EXPECT_EQ(run("(\"CONT\")->(NOVAR)"), "E BASE/1003 NOVAR");
  EXPECT_EQ(fields.current(), 1);
  // SUMA exists only in the second area, so the 1 caught shows that the area was selected when
  // BREAK took its argument. The break then leaves through the alias expression, which must still
  // put area 1 back.
  Value caught = protect([] { return compile("(2)->(BREAK(SUMA))")->call({}); }, [](const Value& v) { return v; });
  EXPECT_EQ(describe(caught), "N 1 d0");
  EXPECT_EQ(fields.current(), 1);
}

TEST(Fields, WithoutTablesNamesAreVariables) {
  TestRuntime t;
  rt().vars.assign("SUMA", Value(2));
  EXPECT_EQ(run("SUMA"), "N 2 d0");
  EXPECT_EQ(run("FIELD->SUMA"), "E BASE/1003 SUMA");
  EXPECT_EQ(run("SITB->SUMA"), "E BASE/1002 SITB");
  EXPECT_EQ(run("SITB->(1)"), "E BASE/1002 SITB");
}

// An object with one slot and one method, as native objects offer them.
class Counter final : public Object {
 public:
  std::string class_name() const override { return "COUNTER"; }
  // Messages arrive in upper case. Reading a slot sends its name; assigning sends the name with an
  // underscore in front and the new value as the first argument. So oc:value += 1 sends VALUE and
  // then _VALUE.
  Value send(std::string_view message, std::span<const Value> args) override {
    if (message == "VALUE") return Value(value);
    if (message == "_VALUE") return Value(value = args[0].deref().num_or(0));
    if (message == "ADD") return Value(value += args.empty() ? 1 : args[0].deref().num_or(0));
    return Object::send(message, args);
  }
  double value = 0;
};

TEST(Objects, MethodsSlotsAndAssignments) {
  TestRuntime t;
  // The test keeps a pointer to the same object, so it can check at the end that the messages
  // changed the object itself.
  auto counter = std::make_shared<Counter>();
  rt().vars.assign("OC", Value(ObjectPtr(counter)));
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"oC:value := 5", "N 5 d0"},
      {"oc:Add(2)", "N 7 d-1"},
      {"oc:add()", "N 8 d-1"},
      {"oc:value += 1", "N 9 d0"},
      {"oc:VALUE * 2", "N 18 d0"},
      {"oc:nonsense()", "E BASE/1004 COUNTER:NONSENSE"},
      {"oc:value:add()", "E BASE/1004 ADD"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.text), c.expected) << c.text;
  EXPECT_EQ(counter->value, 9);
}

TEST(Robustness, BadTextIsACompileErrorWithItsPosition) {
  TestRuntime t;
  // Positions count bytes from 0. Unexpected ends point just past the text, unterminated strings
  // at their opening quote, and a wrong IIF at its name. The texts are std::string so that the
  // last case keeps its zero byte; as a plain literal it would end after the 1.
  const struct {
    std::string text;
    const char* message;
    std::size_t position;
  } cases[] = {
      {"", "empty expression", 0},
      {"   ", "empty expression", 3},
      {"1 +", "unexpected end of text", 3},
      {"\"abc", "unterminated string", 0},
      {"x + [abc", "unterminated string", 4},
      {"1 2", "unexpected number", 2},
      {"a :=", "unexpected end of text", 4},
      {"1 := 2", "invalid assignment target", 2},
      {"f() := 2", "invalid assignment target", 4},
      {"{|a| a", "expected '}'", 6},
      {"{|1| a}", "expected a parameter name", 2},
      {"f(1,", "unexpected end of text", 4},
      {"@x", "unexpected '@'", 0},
      {"f(@1)", "invalid reference", 2},
      {"0d20241301", "invalid date", 0},
      {"0d2024", "invalid date", 0},
      {"x ~ y", "unexpected character", 2},
      {"x.y", "unexpected '.'", 1},
      {".and.", "unexpected '.AND.'", 0},
      {"IIF(.T., 1)", "IIF needs three arguments", 0},
      {"a[1", "expected ']'", 3},
      {"(1", "expected ')'", 2},
      {"x->", "expected a field or '(' after '->'", 3},
      {"o:", "expected a message name", 2},
      {"&", "expected '(' after '&'", 1},
      {"&1", "expected '(' after '&'", 1},
      {std::string("x\x80y"), "unexpected character", 1},
      {std::string("1\0", 2), "unexpected character", 1},
  };
  for (const auto& c : cases) {
    try {
      compile(c.text);
      ADD_FAILURE() << "compiled: " << c.text;
    } catch (const CompileError& e) {
      EXPECT_EQ(e.message, c.message) << c.text;
      EXPECT_EQ(e.position, c.position) << c.text;
      EXPECT_EQ(e.text, c.text);
    }
  }
  std::string message;
  // The variant that does not throw: a null block and the message through the pointer.
  EXPECT_EQ(try_compile("1 +", &message), nullptr);
  EXPECT_EQ(message, "unexpected end of text");
  EXPECT_NE(try_compile("1 + 1"), nullptr);
}

TEST(Robustness, DeepNestingIsTooComplexAndLongTextsWork) {
  TestRuntime t;
  // Each opener is repeated 100000 times. The parser has to stop at a depth limit of its own,
  // since recursing that far could exhaust the C++ stack, which no catch can handle.
  for (const char* open : {"(", "-(", "{", "!", "f(", "- "}) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += open;
    text += "1";
    try {
      compile(text);
      ADD_FAILURE() << "compiled " << open;
    } catch (const CompileError& e) {
      EXPECT_EQ(e.message, "expression too complex") << open;
    }
  }
  std::string subscripts = "a";
  for (int i = 0; i < 50000; ++i) subscripts += "[1]";
  EXPECT_EQ(try_compile(subscripts), nullptr);

  // Length alone is no fault: a chain of operators is long but not deep. The text grows two bytes
  // at a time from 1 to 100001, which makes 50000 additions and the sum 50001.
  std::string sum = "1";
  while (sum.size() < 100000) sum += "+1";
  EXPECT_EQ(describe(compile(sum)->call({})), "N 50001 d0");
  std::string words = "\"\"";
  for (int i = 0; i < 20000; ++i) words += "+\"ab\"";
  EXPECT_EQ(compile(words)->call({}).str().size(), 40000u);
  std::string nested = "1";
  for (int i = 0; i < 60; ++i) nested = "(" + nested + "+1)";
  EXPECT_EQ(describe(compile(nested)->call({})), "N 61 d0");
}

TEST(Robustness, RunawayRecursionStopsWithAnError) {
  TestRuntime t;
  // Three ways to recurse without end: a block handed to itself as an argument, a block that finds
  // itself through a variable, and a macro whose text is that same macro.
  for (const char* text : {"EVAL({|b| EVAL(b, b)}, {|b| EVAL(b, b)})",
                           "(R := {|n| EVAL(R, n + 1)}, EVAL(R, 0))",
                           "(M := \"&M\", &M)"}) {
    try {
      compile(text)->call({});
      ADD_FAILURE() << "returned: " << text;
    } catch (const ErrorException& e) {
      EXPECT_EQ(e.error.gen_code, ErrorCode::Complexity) << text;
    }
  }
  // The runtime is usable afterwards.
  EXPECT_EQ(run("EVAL({|n| n + 1}, 1)"), "N 2 d0");
}

TEST(Robustness, DeepMacrosAtTheDeepestRecursionStillStop) {
  TestRuntime t;
  Registry& r = own_registry();
  // A text nested as deep as the parser allows, different at each level so
  // that every level compiles it afresh.
  r.add("DEEPTEXT", [](Args& a) {
    // The level number is what makes each text different. The 60 parentheses match a depth that
    // the nesting test above compiles successfully.
    std::string text = std::to_string(a.integer(0));
    for (int i = 0; i < 60; ++i) text = "(" + text + ")";
    return Value(text);
  });
  try {
    // The macro stands left of the +, so each level compiles its nested text before going one
    // deeper. The recursion limit must therefore leave enough stack for a full parse at the
    // deepest level.
    compile("(R := {|n| &(DEEPTEXT(n)) + EVAL(R, n + 1)}, EVAL(R, 0))")->call({});
    FAIL();
  } catch (const ErrorException& e) {
    EXPECT_EQ(e.error.gen_code, ErrorCode::Complexity);
  }
}

}  // namespace
}  // namespace xb
