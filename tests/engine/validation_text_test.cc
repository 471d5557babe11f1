/*
 * Checks how a leading or trailing .AND. or .OR., in either letter case, is split off a validation
 * text.
 */
#include "engine/validation_text.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ValidationText, SplitsTheOperator) {
  struct Case {
    const char* text;
    // The tilde marks the expression's side: "J_01>0 .and." gives "~.AND.".
    const char* op;
    // Without an operator this is empty too, even for "J_01>0"; blanks next to an operator stay.
    const char* expression;
  } const cases[] = {
      {".AND. J_01>0", ".AND.~", " J_01>0"},
      {"  .or.J_01>0", ".OR.~", "J_01>0"},
      {"J_01>0 .and.", "~.AND.", "J_01>0 "},
      {"J_01>0 .OR.", "~.OR.", "J_01>0 "},
      {"J_01>0", "", ""},
      {"", "", ""},
      {"    ", "", ""},
      {"x>0 LAND.", "", ""},  // only the whole ".AND." counts at the end
      {".AND.", ".AND.~", ""},
      {".OR", "", ""},
  };
  for (const Case& c : cases) {
    const ValidationSplit s = split_validation(c.text);
    EXPECT_EQ(s.op, c.op) << c.text;
    EXPECT_EQ(s.expression, c.expression) << c.text;
  }
}

}  // namespace
}  // namespace engine
