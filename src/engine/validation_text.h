// The validation text of a field (CMPS.FVAL): an expression that begins or
// ends with ".AND." or ".OR." (any letter case), which says how the field's
// check combines with the record screen's own one ("~"):
//   ".AND. x" -> ".AND.~"   ".OR. x" -> ".OR.~"
//   "x .AND." -> "~.AND."   "x .OR." -> "~.OR."
// A text with an operator at neither end, or an empty one, gives no check.
// The split is pure; the compiled block comes from the descriptor load.
#pragma once

#include <string>
#include <string_view>

namespace engine {

struct ValidationSplit {
  std::string op;          // ".AND.~", ".OR.~", "~.AND.", "~.OR." or ""
  std::string expression;  // the text without its operator; "" when none
};

ValidationSplit split_validation(std::string_view fval);

}  // namespace engine
