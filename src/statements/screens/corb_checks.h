// The checks and texts of the correlation screens, apart from any screen:
//
//   - VALEXPRC, the term check: an empty term is refused ("Expresie vida
//     !"); a term that, trimmed, stands in brackets is a stored expression,
//     compiled and never run ("Eroare de sintaxa !" when it does not
//     compile); any other term is parsed by the correlation formula
//     language on its trimmed text, with the editors' messages.
//   - the condition check: an empty condition is valid; otherwise it is
//     split (CORB_CSPLIT) and its left term, its operator and its right term
//     are checked in that order, a term's message prefixed by "Termen
//     stinga: " / "Termen dreapta: " and put in lower case.
//   - the condition's edit text: the stored parts joined, left and right
//     without trailing blanks, the operator as stored (two characters);
//     when that is at most 201 characters every occurrence of the stored
//     operator becomes one blank and the operator without blanks; padded
//     (or cut) to 202. A text that does not fit the 202 characters after
//     this is shown cut and is not editable: the stored parts are kept.
//   - the split of an edited condition into its stored parts: without an
//     operator the condition is empty.
//   - the operator rule and the texts of the operators' pick list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace statements::screens {

inline constexpr int kConditionWidth = 202;

// "" when the term is acceptable, else the message.
std::string VALEXPRC(std::string_view term);

// "" when the condition is acceptable, else the message.
std::string condition_check(std::string_view condition);

// "" when the operator (as edited, two characters) is one of the six, else
// "Relatie nepermisa !".
std::string operator_check(std::string_view op);

struct ConditionText {
  std::string text;       // kConditionWidth characters
  bool editable = true;   // false: shown cut, saved back unchanged
};
ConditionText condition_edit_text(std::string_view left, std::string_view op, std::string_view right);

struct ConditionParts {
  std::string left, op, right;
  friend bool operator==(const ConditionParts&, const ConditionParts&) = default;
};
ConditionParts split_condition(std::string_view condition);

// The pick list "Operatori relationali": {operator, text} in its order.
struct OperatorText {
  const char* op;
  const char* text;
};
const std::vector<OperatorText>& relational_operators();

}  // namespace statements::screens
