/*
 * Splits a field's validation text into a combining operator and the remaining expression by
 * comparing only its two ends.
 */
#include "engine/validation_text.h"

#include <cctype>

#include "xbase/blanks.h"

namespace engine {

namespace {

// Only `s` is folded, so `what` must be given in upper case.
bool validation_has_nocase(std::string_view s, std::size_t at, std::string_view what) {
  if (at + what.size() > s.size()) return false;
  for (std::size_t i = 0; i < what.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(s[at + i])) != what[i]) return false;
  }
  return true;
}

}  // namespace

ValidationSplit split_validation(std::string_view fval) {
  const std::string_view t = xb::trimmed(fval);
  if (t.empty()) return {};
  // The start is tested before the end, so ".AND. x .OR." yields ".AND.~" with " x .OR." left as
  // the expression.
  if (validation_has_nocase(t, 0, ".AND.")) return {".AND.~", std::string(t.substr(5))};
  if (validation_has_nocase(t, 0, ".OR.")) return {".OR.~", std::string(t.substr(4))};
  // The size test guards the unsigned subtraction, which would wrap for shorter texts.
  if (t.size() >= 5 && validation_has_nocase(t, t.size() - 5, ".AND.")) return {"~.AND.", std::string(t.substr(0, t.size() - 5))};
  if (t.size() >= 4 && validation_has_nocase(t, t.size() - 4, ".OR.")) return {"~.OR.", std::string(t.substr(0, t.size() - 4))};
  return {};
}

}  // namespace engine
