// The runtime as stored expressions see it: expression texts with their exact
// results, through the compiler and the registered standard routines
// together, and breaks crossing compiled blocks and C++ routines.
#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/compile.h"
#include "xbase/expr/expr_support.h"
#include "xbase/stdlib/numbers.h"

namespace xb {
namespace {

using testing::run;
using testing::TestRuntime;

// A value as the user would read it: numbers in their STR form (10 integer
// places, then the point and the decimals), texts quoted, logicals .T./.F.
std::string shown(const std::string& text) {
  Value v = eval_text(text);
  switch (v.type()) {
    case Type::Number: return str_number(v.number());
    case Type::String: return "\"" + v.str() + "\"";
    case Type::Logical: return v.logical() ? ".T." : ".F.";
    default: return testing::describe(v);
  }
}

TEST(Acceptance, ExpressionTextsAndTheirResults) {
  TestRuntime t;
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"ROUND(0.1+0.2,2)", "         0.30"},
      {"LTRIM(STR(ROUND(0.1+0.2,2)))", "\"0.30\""},
      {"ROUND(1.005,2)", "         1.01"},
      {"ROUND(-2.5,0)", "        -3"},
      {"STR(123.456,10,2)", "\"    123.46\""},
      {"LEN(STR(5))", "        10"},
      {"STR(5)", "\"         5\""},
      {"TRANSFORM(-1234.5,\"@E 999,999.99\")", "\" -1.234,50\""},
      {"TRANSFORM(1234567,\"999,999\")", "\"*******\""},
      {"DTOC(CTOD(\"31/12/2025\"))", "\"31/12/2025\""},
      {"DTOS(CTOD(\"31/12/2025\") + 1)", "\"20260101\""},
      {"CTOD(\"31/02/2025\") == CTOD(\"\")", ".T."},
      {"\"AB\" = \"A\"", ".T."},
      {"\"AB\" == \"A\"", ".F."},
      {"\"A\" $ \"XAY\"", ".T."},
      {"\"Q\" $ \"XAY\"", ".F."},
      {"EVAL({|a, b| a * 10 + b}, 4, 2)", "        42"},
      {"IIF(LEN(\"abc\") > 2, \"long\", \"short\")", "\"long\""},
      {"UPPER(\"tara\")", "\"TARA\""},
      {"PADR(\"ab\", 4) + \"|\"", "\"ab  |\""},
      {"10 / 4", "         2.50"},
      {"1.50 + 2", "         3.50"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.result) << c.text;

  rt().settings.exact = true;
  EXPECT_EQ(shown("\"AB\" = \"A\""), ".F.");
  EXPECT_EQ(shown("\"A  \" = \"A\""), ".T.");
}

TEST(Acceptance, NestedArraysAreSharedByReference) {
  TestRuntime t;
  eval_text("(aOuter := {1, {2, 3}}, aInner := aOuter[2], aInner[1] := 20, aCopy := ACLONE(aOuter))");
  EXPECT_EQ(shown("aOuter[2][1]"), "        20");
  eval_text("aCopy[2][1] := 99");
  EXPECT_EQ(shown("aOuter[2,1]"), "        20");  // the clone is deep
  EXPECT_EQ(shown("aCopy[2,1]"), "        99");
}

TEST(Acceptance, PrivatesMacrosAndReferences) {
  TestRuntime t;
  rt().vars.declare_public("cName", Value("outer"));
  {
    PrivateFrame frame{"cName"};
    eval_text("cName := \"inner\"");
    EXPECT_EQ(shown("cName"), "\"inner\"");
    // A macro: the text of a variable compiled in place.
    eval_text("cField := \"cName\"");
    EXPECT_EQ(shown("&cField + \"!\""), "\"inner!\"");
  }
  EXPECT_EQ(shown("cName"), "\"outer\"");  // the PRIVATE vanished with its frame

  // An @ reference: the routine assigns the caller's variable.
  rt().registry->add("T_SETREF", [](Args& a) {
    a.set(0, Value("set by reference"));
    return Value(true);
  });
  eval_text("(cTarget := \"\", T_SETREF(@cTarget))");
  EXPECT_EQ(shown("cTarget"), "\"set by reference\"");
}

TEST(Acceptance, TypeOfTexts) {
  TestRuntime t;
  rt().vars.declare_public("nKnown", Value(1));
  int calls = 0;
  rt().registry->add("T_UDF", [&](Args&) {
    ++calls;
    return Value(1);
  });
  const struct {
    const char* text;
    const char* type;
  } cases[] = {
      {"nKnown + 1", "N"},      {"\"a\" + \"b\"", "C"},  {"CTOD(\"01/01/2025\")", "D"},
      {"nUnknown + 1", "U"},    {"1 +", "UE"},           {"", "UE"},
      {"T_UDF()", "UI"},        {"nKnown := 5", "UI"},   {"UPPER(\"x\")", "C"},
  };
  for (const auto& c : cases) EXPECT_EQ(type_of_text(c.text), c.type) << c.text;
  EXPECT_EQ(calls, 0);                 // TYPE never ran the routine
  EXPECT_EQ(shown("nKnown"), "         1");  // nor the assignment
}

TEST(Acceptance, BreakCrossesBlocksAndRoutinesToTheNearestProtectedBlock) {
  TestRuntime t;
  // A C++ routine that evaluates the block it is given.
  rt().registry->add("T_RUN", [](Args& a) { return eval(a[0], {}); });
  BlockPtr outer = compile("T_RUN({|| T_RUN({|| BREAK(\"from inside\")})})");
  std::string order;
  Value got = protect([&] { return outer->call({}); }, [&](const Value& v) {
    order += "recovered";
    return v;
  });
  EXPECT_EQ(got.str(), "from inside");
  EXPECT_EQ(order, "recovered");

  // The nearest protected block wins, even one inside a C++ routine.
  rt().registry->add("T_GUARD", [](Args& a) {
    return protect([&] { return eval(a[0], {}); }, [](const Value& v) { return Value("guarded: " + v.str()); });
  });
  EXPECT_EQ(shown("T_GUARD({|| T_RUN({|| BREAK(\"x\")})})"), "\"guarded: x\"");
}

TEST(Acceptance, ProgramEndPassesThroughEveryRecovery) {
  TestRuntime t;
  rt().registry->add("T_END", [](Args& a) -> Value { throw ProgramEnd{static_cast<int>(a.integer(0))}; });
  rt().error_block = compile("{|e| BREAK(e)}")->call({});
  try {
    protect([] { return eval_text("T_END(3)"); }, [](const Value& v) { return v; });
    FAIL() << "ProgramEnd was caught";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 3);
  }
}

TEST(Acceptance, BadInputIsAnErrorNeverACrash) {
  TestRuntime t;
  EXPECT_EQ(run("SUBSTR("), "E compile: unexpected end of text");
  EXPECT_EQ(run("NO_SUCH_FN(1)"), "E BASE/1001 NO_SUCH_FN");
  EXPECT_EQ(run("SUBSTR(5, 1)"), "E BASE/1110 SUBSTR");
  EXPECT_EQ(run("1 / 0"), "E BASE/1340 /");
  rt().error_block = compile("{|e| 0}")->call({});
  EXPECT_EQ(shown("1 / 0"), "         0");
  EXPECT_EQ(shown("LEN(REPLICATE(\"ab\", 1000))"), "      2000");
}

}  // namespace
}  // namespace xb
