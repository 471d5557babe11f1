/*
 * Answers each check with a message text, where an empty string means acceptable, and turns a
 * condition's three stored parts into one edited text and back. The condition check passes both
 * terms through the term check, so a term follows the same rules wherever it stands. No state is
 * kept between calls except the constant operator table, which the operator check also reads.
 */
#include "statements/screens/corb_checks.h"

#include "formula/syntax_check.h"
#include "framework/services/blanks.h"
#include "statement_tables/encodings.h"
#include "xbase/compile.h"
#include "xbase/stdlib/codepage.h"

namespace statements::screens {

std::string VALEXPRC(std::string_view term) {
  const std::string text = services::trim(term);
  if (text.empty()) return "Expresie vida !";
  // Looks just at the outer characters, so "(A)+(B)" also counts as bracketed and is compiled
  // instead of going to the formula parser.
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    // Compiled only: nothing in a term runs while it is checked.
    return xb::try_compile(text) ? std::string() : std::string("Eroare de sintaxa !");
  }
  char derived = '0';
  return formula::syntax_check_message(formula::VERSYNTCOR(text, derived));
}

std::string condition_check(std::string_view condition) {
  if (services::trim(condition).empty()) return {};
  const RelationSplit s = CORB_CSPLIT(condition);
  // The left term is judged before a missing operator is reported, so text without an operator can
  // give a left-term message first.
  std::string message = VALEXPRC(s.left);
  if (!message.empty()) return std::string("Termen stinga: ").append(xb::lower852(message));
  if (!s.found) return "Operator relational absent !";
  message = VALEXPRC(s.right);
  if (!message.empty()) return std::string("Termen dreapta: ").append(xb::lower852(message));
  return {};
}

std::string operator_check(std::string_view op) {
  const std::string t = services::trim(op);
  for (const OperatorText& o : relational_operators()) {
    if (t == o.op) return {};
  }
  return "Relatie nepermisa !";
}

namespace {

// Searches the original text and resumes behind each match, so inserted text is never searched
// again: "= " can become " =" without looping.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  std::string out;
  std::size_t at = 0;
  for (std::size_t p; (p = text.find(from, at)) != std::string::npos; at = p + from.size()) {
    out.append(text, at, p - at).append(to);
  }
  return out.append(text, at, std::string::npos);
}

}  // namespace

ConditionText condition_edit_text(std::string_view left, std::string_view op, std::string_view right) {
  const std::string stored_op = key_part(op, 2);
  std::string text = services::rtrim(left).append(stored_op).append(services::rtrim(right));
  // Leaves room for one added character: "<=" becomes " <=", so 201 grows to 202, while "= "
  // becomes " =" at equal length. Several occurrences can still pass 202, hence the second length
  // test.
  if (text.size() <= kConditionWidth - 1) {
    text = replace_all(text, stored_op, std::string(" ").append(services::trim(stored_op)));
  }
  ConditionText out;
  out.editable = text.size() <= kConditionWidth;
  if (services::trim(left).empty() && services::trim(op).empty() && services::trim(right).empty()) text.clear();
  out.text = key_part(text, kConditionWidth);
  return out;
}

ConditionParts split_condition(std::string_view condition) {
  const RelationSplit s = CORB_CSPLIT(condition);
  if (!s.found) return {};
  return {s.left, s.op, s.right};
}

const std::vector<OperatorText>& relational_operators() {
  static const std::vector<OperatorText> ops = {
      {"=", "=  - egal"},         {"#", "#  - diferit"},           {"<", "<  - mai mic"},
      {">", ">  - mai mare"},     {"<=", "<= - mai mic sau egal"}, {">=", ">= - mai mare sau egal"},
  };
  return ops;
}

}  // namespace statements::screens
