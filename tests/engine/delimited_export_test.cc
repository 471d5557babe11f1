// Delimited exports: the default formulas, the formula chosen per type and
// the defaults made without the interpreter.
#include "engine/delimited_export.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/compile.h"

namespace engine {
namespace {

TEST(DelimitedExport, TheKeysInOrderWithTheirLabels) {
  const std::vector<DelimitedKey>& keys = delimited_defaults();
  ASSERT_EQ(keys.size(), 8u);
  EXPECT_EQ(keys.front().key, "SEP_CIMP");
  EXPECT_EQ(keys.front().formula, "\",\"");
  EXPECT_EQ(keys[4].label, "Cimp data calend.:");
  EXPECT_EQ(keys[6].formula, "NIL");
  EXPECT_EQ(keys.back().key, "SF_FIS");
}

TEST(DelimitedExport, TheFormulaOfAType) {
  const std::map<std::string, std::string> with_t = {{"TIP_C", "x"}, {"TIP_T", "y"}};
  EXPECT_EQ(delimited_formula_key('C', with_t), "TIP_C");
  EXPECT_EQ(delimited_formula_key('F', with_t), "TIP_T");  // F is stored as text
  EXPECT_EQ(delimited_formula_key('F', {{"TIP_F", "z"}, {"TIP_T", "y"}}), "TIP_F");
  EXPECT_EQ(delimited_formula_key('N', with_t), "");
  EXPECT_EQ(delimited_formula_key('F', {{"TIP_C", "x"}}), "");
}

// The default formulas made without the interpreter give what the
// interpreter gives; values of another type are left to the formula.
TEST(DelimitedExport, DefaultFormulasMadeNativelyMatchTheInterpreter) {
  xb::testing::TestRuntime t;
  const auto formula = [](const char* key) {
    for (const DelimitedKey& k : delimited_defaults())
      if (k.key == key) return k.formula;
    return std::string();
  };
  struct Case {
    const char* key;
    xb::Value value;
    int width, decimals;
  };
  const Case cases[] = {
      {"TIP_C", xb::Value("AB  "), 4, 0},         {"TIP_C", xb::Value("  a\"b\" "), 8, 0},
      {"TIP_C", xb::Value(""), 3, 0},             {"TIP_T", xb::Value("\"\"  "), 5, 0},
      {"TIP_N", xb::Value(3.5), 12, 2},          {"TIP_N", xb::Value(-0.005), 8, 2},
      {"TIP_N", xb::Value(123456), 4, 0},        {"TIP_N", xb::Value(7), 0, 0},
      {"TIP_N", xb::Value(1.25), 6, 3},          {"TIP_D", xb::Value(xb::Date::from_ymd(2024, 3, 5)), 8, 0},
      {"TIP_D", xb::Value(xb::Date{}), 8, 0},    {"TIP_L", xb::Value(true), 1, 0},
      {"TIP_L", xb::Value(false), 1, 0},
  };
  for (const Case& c : cases) {
    const std::string text = formula(c.key);
    const DelimitedNative kind = delimited_native(text);
    ASSERT_NE(kind, DelimitedNative::none) << c.key;
    const xb::Value block = xb::eval_text("{|ValCimp,LgCimp,ZecCimp|" + text + "}");
    const xb::Value args[] = {c.value, xb::Value(c.width), xb::Value(c.decimals)};
    std::string made = "x";
    ASSERT_EQ(delimited_native_append(kind, c.value, c.width, c.decimals, made), DelimitedOutcome::text) << c.key;
    EXPECT_EQ(made, "x" + block.block()->call(args).str()) << c.key << " " << text;
  }
  std::string out;
  EXPECT_EQ(delimited_native_append(delimited_native(formula("TIP_M")), xb::Value(), 10, 0, out), DelimitedOutcome::nil);
  EXPECT_EQ(delimited_native_append(DelimitedNative::number, xb::Value("1"), 5, 0, out), DelimitedOutcome::unhandled);
  EXPECT_EQ(delimited_native_append(DelimitedNative::quoted, xb::Value(1), 5, 0, out), DelimitedOutcome::unhandled);
  EXPECT_EQ(delimited_native_append(DelimitedNative::date, xb::Value(""), 8, 0, out), DelimitedOutcome::unhandled);
  EXPECT_EQ(delimited_native_append(DelimitedNative::logical, xb::Value(), 1, 0, out), DelimitedOutcome::unhandled);
  EXPECT_EQ(out, "");
  EXPECT_EQ(delimited_native("LTRIM(STR(ValCimp))"), DelimitedNative::none);  // not a default: it runs as written
}

}  // namespace
}  // namespace engine
