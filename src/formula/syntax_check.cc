/*
 * Runs the formula compiler for its verdict alone and scans the tokens it leaves in the workspace
 * for "rd". Both public checks share one routine and differ only in the dialect, which selects the
 * vocabulary.
 */
#include "formula/syntax_check.h"

#include "formula/language.h"

namespace formula {
namespace {

ll1::CompileResult check(std::string_view text, Dialect dialect, char& derived) {
  ll1::Workspace workspace;
  const ll1::CompileResult result = ll1::COMPILE(text, formula_language(), vocabulary(dialect), {}, &workspace);
  derived = '0';
  for (const ll1::Token& token : workspace.tokens) {
    // The class is tested too, so a token of another class spelled "rd" does not count.
    if (token.klass == ll1::kKeywordClass && token.text == "rd") derived = '1';
  }
  return result;
}

}  // namespace

ll1::CompileResult VERSYNTSIT(std::string_view text, char& derived) {
  return check(text, Dialect::cell_check, derived);
}

ll1::CompileResult VERSYNTCOR(std::string_view text, char& derived) {
  return check(text, Dialect::correlation_check, derived);
}

std::string syntax_check_message(const ll1::CompileResult& result) {
  switch (result.outcome) {
    case ll1::CompileResult::Outcome::accepted:
      return {};
    case ll1::CompileResult::Outcome::lexical_error:
      return "Caracter necunoscut in expresie !";
    case ll1::CompileResult::Outcome::syntax_error:
      break;
  }
  // matched_tokens counts the words before the failing one: 2 accepted words name word 3.
  return "Eroare de sintaxa la cuvintul " + std::to_string(result.matched_tokens + 1) + " !";
}

}  // namespace formula
