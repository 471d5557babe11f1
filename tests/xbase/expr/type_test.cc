// TYPE(): the type of a text's value, found without changing anything and
// without calling a routine that is not pure or the runtime's error block.
#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/expr/expr_support.h"
#include "xbase/runtime.h"

namespace xb {
namespace {

using testing::FakeFields;
using testing::own_registry;
using testing::run;
using testing::TestRuntime;

// A runtime with routines and an error block that count their calls, so a test can prove what
// TYPE() did not run. The lambdas capture this, so the fixture must stay where it was built. The
// runtime member comes before the registry reference because own_registry() needs a runtime in
// place.
struct TypeFixture {
  TypeFixture() : registry(own_registry()) {
    registry.add("MYUDF", [this](Args&) {
      ++udf_calls;
      return Value(1);
    });
    registry.add("PURE_TWICE", [this](Args& a) {
      ++pure_calls;
      return Value(a.num(0) * 2);
    }, Purity::Pure);
    // Marked pure although its effect depends on the block it is given, so the block's own content
    // has to decide: {|| 2} gives N, while the assigning BLK gives UI.
    registry.add("APPLY", [](Args& a) { return eval(a[0]); }, Purity::Pure);
    rt().error_block = Value(make_block([this](std::span<const Value>) {
      ++error_block_calls;
      return Value(0);
    }));
  }
  TestRuntime t;
  Registry& registry;
  int udf_calls = 0;
  int pure_calls = 0;
  int error_block_calls = 0;
};

// UE stands for a text that fails, UI for one that would call or change something, and U for an
// unknown name or NIL. An impure call counts even where evaluation would skip it, as in .F. .AND.
// MYUDF().
TEST(Type, ValidInvalidUnknownAndImpureTexts) {
  TypeFixture f;
  VariableStore& v = rt().vars;
  v.assign("NAME", Value("x"));
  v.assign("CALL_UDF", Value("MYUDF()"));
  v.assign("ASSIGNS", Value("Z := 1"));
  v.assign("BLK", eval_text("{|| Q := 1}"));
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"1", "N"},
      {"\"a\"", "C"},
      {".T.", "L"},
      {"0d20240101", "D"},
      {"{1}", "A"},
      {"{|| 1}", "B"},
      {"NIL", "U"},
      {"NAME + \"y\"", "C"},
      {"PURE_TWICE(2) > 3", "L"},
      {"TYPE(\"1\")", "C"},
      {"", "UE"},
      {"   ", "UE"},
      {"1 +", "UE"},
      {"\"abc", "UE"},
      {"1 / 0", "UE"},
      {"1 + \"a\"", "UE"},
      {"NOSUCH", "U"},
      {"NOSUCH + 1", "U"},
      {"M->NOSUCH", "U"},
      {"MYUDF()", "UI"},
      {"NOT_REGISTERED()", "UI"},
      {".F. .AND. MYUDF()", "UI"},
      {"EVAL({|| 1})", "UI"},
      {"X := 1", "UI"},
      {"NAME++", "UI"},
      {"PURE_TWICE(@NAME)", "UI"},
      {"&CALL_UDF", "UI"},
      {"&ASSIGNS", "UI"},
      {"APPLY(BLK)", "UI"},
      {"APPLY({|| 2})", "N"},
      {"&NAME.UDF()", "UI"},
  };
  for (const auto& c : cases) EXPECT_EQ(type_of_text(c.text), c.expected) << c.text;
  EXPECT_EQ(f.udf_calls, 0);
  // Only PURE_TWICE(2) > 3 reaches the routine. The row that passes @NAME is refused before the
  // call, since a reference would let the routine change NAME.
  EXPECT_EQ(f.pure_calls, 1);
  EXPECT_EQ(f.error_block_calls, 0);
  EXPECT_FALSE(rt().vars.exists("X"));
  EXPECT_FALSE(rt().vars.exists("Z"));
  EXPECT_FALSE(rt().vars.exists("Q"));
  EXPECT_EQ(rt().vars.get("NAME").str(), "x");
  // Afterwards the runtime is as it was: its error block and its routines.
  EXPECT_EQ(run("1 / 0"), "N 0 d0");
  // The one call comes from the plain 1 / 0 just above, which shows the block is back in force.
  EXPECT_EQ(f.error_block_calls, 1);
  EXPECT_EQ(run("MYUDF()"), "N 1 d0");
  EXPECT_EQ(run("TYPE(\"MYUDF()\")"), "C \"UI\"");
}

// M is given only for the memo field itself. Once it is part of an expression, as in NOTE + "",
// the type is C. Unknown fields and areas give U, not an error.
TEST(Type, FieldsAndMemos) {
  TypeFixture f;
  FakeFields fields;
  fields.add_area("SITB");
  fields.add_field("SITB", "NOTE", 'M', Value("memo"));
  fields.add_field("SITB", "SUMA", 'N', Value(1));
  fields.set_current(1);
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"NOTE", "M"},          {"SITB->NOTE", "M"}, {"FIELD->NOTE", "M"}, {"NOTE + \"\"", "C"},
      {"SUMA", "N"},          {"SITB->NOSUCH", "U"}, {"NOAREA->SUMA", "U"}, {"SITB->SUMA := 1", "UI"},
  };
  for (const auto& c : cases) EXPECT_EQ(type_of_text(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace xb
