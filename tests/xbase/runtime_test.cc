/*
 * Exercises the runtime core: variables and their frames, the registry of callable routines,
 * errors, breaks, the call stack and the clock. Each test except the clock's begins by
 * constructing a TestRuntime, and rt() then answers that runtime until it is destroyed. A
 * PrivateFrame or CallFrame lasts as long as its C++ object, so the inner braces in these tests
 * mark where a scope of the emulated language ends. Breaks and errors travel as C++ exceptions,
 * and protect turns them back into values.
 */
#include "xbase/runtime.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "support/test_runtime.h"

namespace xb {
namespace {

using testing::TestRuntime;

TEST(Variables, PrivateHidesAndVanishes) {
  TestRuntime t;
  VariableStore& v = rt().vars;
  v.declare_public("Counter", Value(1));
  {
    // The names given to the constructor become privates holding NIL, so the public 1 is hidden
    // rather than changed.
    PrivateFrame frame{"COUNTER"};
    EXPECT_TRUE(v.get("counter").is_nil());
    v.assign("counter", Value(5));
    EXPECT_EQ(v.get("COUNTER").num(), 5);
    {
      PrivateFrame inner;
      v.assign("Fresh", Value("x"));  // undeclared: PRIVATE of the inner frame
      EXPECT_TRUE(v.exists("FRESH"));
    }
    // FRESH went with the inner frame, while COUNTER belongs to the outer one and keeps its 5.
    EXPECT_FALSE(v.exists("fresh"));
    EXPECT_EQ(v.get("counter").num(), 5);
  }
  // The 5 was written to the private; the public cell was never touched.
  EXPECT_EQ(v.get("counter").num(), 1);
}

TEST(Variables, ReleaseRevealsTheHiddenVariable) {
  TestRuntime t;
  VariableStore& v = rt().vars;
  v.declare_public("P", Value("public"));
  PrivateFrame frame;
  frame.declare("P", Value("private"));
  EXPECT_EQ(v.get("p").str(), "private");
  // A release removes only the cell the name finds now: first the private, though its frame is
  // still open, then the public, after which the name finds nothing.
  v.release("p");
  EXPECT_EQ(v.get("p").str(), "public");
  v.release("p");
  EXPECT_FALSE(v.exists("p"));
}

TEST(Variables, ComputedNamesAndReferences) {
  TestRuntime t;
  VariableStore& v = rt().vars;
  const std::string alias = "sitb";
  v.declare_public("fil_" + alias, Value(12));
  EXPECT_EQ(v.get("FIL_SITB").num(), 12);
  EXPECT_TRUE(v.is_public("Fil_Sitb"));
  // A reference keeps the cell alive and writes the variable.
  Value ref = make_ref(v.find("fil_sitb"));
  // Writing through the reference changes the shared cell itself, so the lookup by name sees 13
  // without any assign.
  ref.ref()->set(Value(13));
  EXPECT_EQ(v.get("fil_sitb").num(), 13);
}

TEST(Variables, FrameDeclaredLaterStillGoesToItsOwnFrame) {
  TestRuntime t;
  PrivateFrame outer;
  {
    PrivateFrame inner;
    // The declaration is made on outer while inner is the innermost frame. Had X gone to the
    // innermost frame, it would vanish at the brace and the lookup below would not find 1.
    outer.declare("X", Value(1));
  }
  EXPECT_EQ(rt().vars.get("x").num(), 1);
}

// Callers keep the cells they found while bindings() stays the same: every
// step that may make a name find another cell changes it, and while it is
// unchanged each name still finds the cell it found before.
TEST(Variables, BindingsChangeWheneverANameMayFindAnotherCell) {
  TestRuntime t;
  VariableStore& v = rt().vars;
  v.declare_public("A", Value(1));
  PrivateFrame outer{"B"};
  // Optional, so that one step can open the frame and a later one can end it.
  std::optional<PrivateFrame> inner;
  struct Step {
    const char* what;
    std::function<void()> run;
    bool changes;
  } const steps[] = {
      {"assign a visible variable", [&] { v.assign("a", Value(2)); }, false},
      {"declare again in its frame", [&] { outer.declare("B", Value(3)); }, false},
      {"open a frame", [&] { inner.emplace(); }, false},
      {"hide a public", [&] { inner->declare("A", Value(4)); }, true},
      {"assign an unknown name", [&] { v.assign("C", Value(5)); }, true},
      {"release the hiding private", [&] { v.release("A"); }, true},
      {"declare a public", [&] { v.declare_public("D"); }, true},
      {"declare that public again", [&] { v.declare_public("D", Value(6)); }, false},
      {"end the frame", [&] { inner.reset(); }, true},
      {"release a public", [&] { v.release("D"); }, true},
  };
  const char* const names[] = {"A", "B", "C", "D"};
  // The steps build on each other and must run in this order. When the frame ends, its private A
  // is already released, so the change expected there comes from C, which the assignment of an
  // unknown name made a private of that frame.
  for (const Step& step : steps) {
    const std::uint64_t before = v.bindings();
    // Holding the pointers keeps the old cells alive, so a new cell cannot get the address of a
    // freed one and pass for it in the comparison.
    std::vector<std::shared_ptr<Value>> cells;
    for (const char* name : names) cells.push_back(v.find(name));
    step.run();
    EXPECT_EQ(v.bindings() != before, step.changes) << step.what;
    // A changed number promises nothing about the single names: hiding A, for one, leaves B where
    // it was. Only an unchanged number lets the cells be compared.
    if (v.bindings() != before) continue;
    for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(v.find(names[i]), cells[i]) << step.what;
  }
}

TEST(Registry, CallsByNameWithClassicArguments) {
  TestRuntime t;
  Registry r;
  // The name is added in mixed case and found below in lower case; Purity::Pure is what sets the
  // pure flag.
  r.add("Twice", [](Args& a) { return Value(a.num(0) * 2); }, Purity::Pure);
  r.add("SETIT", [](Args& a) {
    a.set(0, Value("changed"));
    return Value(a.count());
  });
  const Function* f = r.find("twice");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->pure);
  Value args[] = {Value(21)};
  Args a(args);
  EXPECT_EQ(f->fn(a).num(), 42);
  // Missing arguments are NIL.
  Args none({});
  // A missing argument reads as 0 through num, so the result is 0 * 2 = 0 and not an error.
  EXPECT_EQ(f->fn(none).num(), 0);
  // By-reference arguments are assigned through.
  auto cell = std::make_shared<Value>(Value("old"));
  Value refargs[] = {make_ref(cell), Value(1)};
  Args b(refargs);
  // The count is 2 because both arguments are counted. Argument 0 is a reference, so set writes to
  // the cell behind it.
  EXPECT_EQ(r.find("setit")->fn(b).num(), 2);
  EXPECT_EQ(cell->str(), "changed");
}

TEST(Registry, UnknownFunctionRaisesNoFunc) {
  TestRuntime t;
  try {
    call("NO_SUCH_ROUTINE_ANYWHERE", {});
    // Reached only if the call returns, which would mean that an unknown name raised nothing.
    FAIL();
  } catch (ErrorException& e) {
    EXPECT_EQ(e.error.gen_code, ErrorCode::NoFunc);
    EXPECT_EQ(e.error.operation, "NO_SUCH_ROUTINE_ANYWHERE");
  }
}

TEST(Errors, ErrorBlockSubstitutesRetriesOrDefaults) {
  TestRuntime t;
  int calls = 0;
  // What the block returns decides how the raise goes on: a number is taken as the substitute
  // result, a logical answers whether to retry, and NIL settles nothing.
  rt().error_block = Value(make_block([&](std::span<const Value> args) -> Value {
    ++calls;
    const Error* e = error_of(args[0]);
    if (e->gen_code == ErrorCode::ZeroDiv) return Value(0);
    if (e->gen_code == ErrorCode::Open) return Value(e->tries < 3);  // retry twice, then give up
    return Value();
  }));
  EXPECT_EQ(raise_value(Error::generic(ErrorCode::ZeroDiv, "BASE", 1340, "Zero divisor")).num(), 0);

  int attempts = 0;
  Error open = Error::generic(ErrorCode::Open, "DBF", 1001, "Open error");
  // The loop counts the tries itself, since the block judges by them. The block answers true at 1
  // and 2 and false at 3, which gives the two attempts expected below.
  while (raise_retry(open)) {
    ++attempts;
    ++open.tries;
  }
  EXPECT_EQ(attempts, 2);

  // An answer that fits nothing is thrown as unhandled.
  EXPECT_THROW(raise_fatal(Error::generic(ErrorCode::NoVar, "BASE", 1003, "Variable does not exist")),
               ErrorException);
}

TEST(Errors, NoErrorBlockThrows) {
  TestRuntime t;
  EXPECT_THROW(raise_value(Error::generic(ErrorCode::ZeroDiv, "BASE", 1340, "Zero divisor")), ErrorException);
}

TEST(Errors, ErrorObjectMessages) {
  TestRuntime t;
  Error e = Error::generic(ErrorCode::Open, "DBF", 1001, "Open error");
  e.os_code = 32;
  e.filename = "X.DBF";
  // The cast to Object comes first because a Value holds the general object type; error_of later
  // finds the error in it again.
  Value obj(std::static_pointer_cast<Object>(std::make_shared<ErrorObject>(e)));
  EXPECT_EQ(obj.object()->send("genCode", {}).num(), 21);
  EXPECT_EQ(obj.object()->send("OSCODE", {}).num(), 32);
  EXPECT_EQ(obj.object()->send("filename", {}).str(), "X.DBF");
  Value t_arg[] = {Value(true)};
  // A leading underscore makes the message an assignment to the field, with the new value as its
  // argument.
  obj.object()->send("_canDefault", t_arg);
  EXPECT_TRUE(error_of(obj)->can_default);
  EXPECT_THROW(obj.object()->send("nonsense", {}), ErrorException);
}

TEST(ControlFlow, ProtectCatchesBreaksAndErrorsButNotProgramEnd) {
  TestRuntime t;
  // The handler receives the value carried by the Break, and what it returns becomes the result of
  // protect.
  Value v = protect([] { throw Break{Value("out")}; }, [](const Value& b) { return b; });
  EXPECT_EQ(v.str(), "out");

  // An error reaches the same handler as a value that error_of can open, so one handler serves
  // both kinds.
  Value e = protect([]() -> Value { throw_error(Error::generic(ErrorCode::Arg, "BASE", 1081, "Argument error")); },
                    [](const Value& b) { return b; });
  ASSERT_NE(error_of(e), nullptr);
  EXPECT_EQ(error_of(e)->sub_code, 1081);

  // ProgramEnd passes through protect without calling the handler, so the end of the program is
  // not held up by a protected block.
  EXPECT_THROW(protect([] { throw ProgramEnd{3}; }, [](const Value&) {}), ProgramEnd);
}

TEST(ControlFlow, NearestProtectedBlockGetsTheBreak) {
  TestRuntime t;
  std::string trail;
  Value outer = protect(
      [&] {
        Value inner = protect([&] { throw Break{Value(1)}; }, [&](const Value& b) {
          trail += "inner";
          return b;
        });
        trail += "+after";
        // Thrown after the inner protect has returned, so only the outer handler can get it; its
        // value is 1 + 1 = 2.
        throw Break{Value(inner.num() + 1)};
      },
      [&](const Value& b) { return b; });
  EXPECT_EQ(trail, "inner+after");
  EXPECT_EQ(outer.num(), 2);
}

TEST(CallStack, ProcnameAndProcline) {
  TestRuntime t;
  CallFrame outer("MAIN", 10);
  {
    CallFrame inner("H_BEGIN", 20);
    inner.line(25);
    EXPECT_EQ(procname(0), "H_BEGIN");
    EXPECT_EQ(procline(0), 25);
    EXPECT_EQ(procname(1), "MAIN");
    // A level beyond the outermost frame gives an empty name, not an error.
    EXPECT_EQ(procname(2), "");
    // The Break leaves DEEP by unwinding, and the frame's destructor must take it off the stack,
    // or level 0 would still be DEEP afterwards.
    protect([] {
      CallFrame deep("DEEP", 1);
      throw Break{};
    }, [](const Value&) {});
    EXPECT_EQ(procname(0), "H_BEGIN");
  }
  EXPECT_EQ(procname(0), "MAIN");
}

TEST(Runtime, TwoRuntimesKeepTheirOwnState) {
  TestRuntime a;
  a.runtime.vars.declare_public("WHO", Value("a"));
  {
    TestRuntime b;
    // Constructing b made it the current runtime, so the public declared in a is out of sight
    // until b ends.
    EXPECT_FALSE(rt().vars.exists("WHO"));
    struct Counter {
      int n = 0;
    };
    rt().state<Counter>().n = 7;
    // state creates the Counter in the current runtime on first use, while find_state only looks,
    // so a still has none.
    EXPECT_EQ(a.runtime.find_state<Counter>(), nullptr);
  }
  EXPECT_EQ(rt().vars.get("who").str(), "a");
}

TEST(Clock, FakeClockAdvancesAcrossMidnight) {
  // Half a second before midnight: sleeping 1 s gives 86400.5, which becomes 0.5 s of the next
  // day, here also a new year. The monotonic time does not wrap and counts the full second.
  FakeClock c(Date::from_ymd(2025, 12, 31), 86399.5);
  c.sleep(1.0);
  EXPECT_EQ(c.today(), Date::from_ymd(2026, 1, 1));
  EXPECT_NEAR(c.seconds(), 0.5, 1e-9);
  EXPECT_NEAR(c.monotonic(), 1.0, 1e-9);
}

}  // namespace
}  // namespace xb
