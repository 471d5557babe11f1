// Delimited exports: the default formulas, the formula chosen per type and
// the line built from the translated values.
#include "engine/delimited_export.h"

#include <gtest/gtest.h>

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

TEST(DelimitedExport, ValuesLeftOutTakeNoSeparator) {
  EXPECT_EQ(delimited_line({std::string("\"AB\""), std::string("3.50"), std::nullopt, std::string("20240305")}, ","),
            "\"AB\",3.50,20240305");
  EXPECT_EQ(delimited_line({std::nullopt, std::string("a"), std::string("")}, ";"), "a;");
  EXPECT_EQ(delimited_line({}, ";"), "");
}

}  // namespace
}  // namespace engine
