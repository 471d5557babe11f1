// Appending to a string in a stored expression: a text built a piece at a
// time grows in place (never copied whole on each piece), and strings stay
// values (a text another variable or an array element holds never changes).
#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/expr/expr_support.h"

namespace xb {
namespace {

using testing::run;
using testing::TestRuntime;

std::string long_text(char c) { return std::string(200, c); }

// How many times the variable's text moved to another buffer while `text`
// was evaluated `times` times. An append that copies the text each time
// moves it every time; one that grows in place only when its room is used up.
int moves(const char* variable, const char* text, int times) {
  const BlockPtr b = compile(text);
  const char* last = rt().vars.find(variable)->str().data();
  int moved = 0;
  for (int i = 0; i < times; ++i) {
    b->call({});
    const char* now = rt().vars.find(variable)->str().data();
    if (now != last) ++moved;
    last = now;
  }
  return moved;
}

TEST(StringAppend, AnUnsharedTextGrowsInPlace) {
  struct Case {
    const char* text;
  };
  const Case cases[] = {{"S += \"q\""}, {"S := S + \"q\""}, {"s := S + \"q\""}, {"M->S += \"q\""},
                        {"M->S := M->S + \"q\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TestRuntime t;
    rt().vars.assign("S", Value(long_text('x')));
    EXPECT_LT(moves("S", c.text, 2000), 12);
    EXPECT_EQ(rt().vars.get("S").str(), long_text('x') + std::string(2000, 'q'));
  }
}

TEST(StringAppend, AShortTextBuiltByteByByte) {
  TestRuntime t;
  rt().vars.assign("S", Value(""));
  EXPECT_EQ(run("(AEVAL(ARRAY(5000), {|| S += \"ab\"}), LEN(S))"), "N 10000 d0");
  EXPECT_EQ(rt().vars.get("S").str(), [] {
    std::string s;
    for (int i = 0; i < 5000; ++i) s += "ab";
    return s;
  }());
  // A block parameter appended to in a loop.
  EXPECT_EQ(run("LEN(EVAL({|p| AEVAL(ARRAY(3000), {|| p := p + \"z\"}), p}, \"\"))"), "N 3000 d0");
}

TEST(StringAppend, OtherHoldersOfTheTextNeverChange) {
  TestRuntime t;
  const std::string x = long_text('x');
  rt().vars.assign("S", Value(x));
  EXPECT_EQ(run("(T := S, A := {S, S}, S += \"q\", S := S + \"r\", LEN(S))"), "N 202 d0");
  EXPECT_EQ(rt().vars.get("S").str(), x + "qr");
  EXPECT_EQ(rt().vars.get("T").str(), x);
  EXPECT_EQ(run("A[1] == T .AND. A[2] == T"), "L .T.");
  // The value of an append is the new text, kept apart from later ones.
  EXPECT_EQ(run("(U := (S += \"s\"), S += \"t\", U == T + \"qrs\" .AND. S == T + \"qrst\")"), "L .T.");
  // Appending a text to itself.
  EXPECT_EQ(run("(S := T, S += S, S == T + T .AND. LEN(T) == 200)"), "L .T.");
  EXPECT_EQ(run("(S := T, S := S + S, S == T + T)"), "L .T.");
  // A block parameter holding a shared text.
  EXPECT_EQ(run("EVAL({|p| p += \"q\", p}, T) == T + \"q\" .AND. LEN(T) == 200"), "L .T.");
  // A text the right side changes first is read before it changes.
  EXPECT_EQ(run("(S := T, S += (S := \"new\"), S == T + \"new\")"), "L .T.");
}

TEST(StringAppend, ThroughReferencesAndFields) {
  TestRuntime t;
  const std::string x = long_text('x');
  rt().vars.assign("S", Value(x));
  // A parameter passed by reference appends to the caller's variable.
  EXPECT_EQ(run("(EVAL({|p| p += \"q\"}, @S), LEN(S))"), "N 201 d0");
  EXPECT_EQ(rt().vars.get("S").str(), x + "q");

  // A field of the current area comes before a variable of the same name,
  // even when both hold one text.
  testing::FakeFields fields;
  fields.add_area("T1");
  fields.set_current(1);
  fields.add_field("T1", "S", 'C', rt().vars.get("S"));
  EXPECT_EQ(run("(S += \"f\", S := S + \"g\", LEN(S))"), "N 203 d0");
  EXPECT_EQ(fields.field("T1", "S").str(), x + "qfg");
  EXPECT_EQ(run("M->S"), "C \"" + x + "q\"");
}

TEST(StringAppend, NumbersAndWrongOperandsAsBefore) {
  TestRuntime t;
  rt().vars.assign("N", Value::number(1.5, 1));
  rt().vars.assign("S", Value(long_text('x')));
  EXPECT_EQ(run("N := N + 2"), "N 3.5 d1");
  EXPECT_EQ(run("N += 1"), "N 4.5 d1");
  EXPECT_EQ(run("S := S + 1"), "E BASE/1081 +");
  EXPECT_EQ(run("S += 1"), "E BASE/1081 +");
  EXPECT_EQ(run("LEN(S)"), "N 200 d0");
}

}  // namespace
}  // namespace xb
