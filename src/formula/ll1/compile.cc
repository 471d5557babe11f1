/*
 * Runs one text through scan, parse and optional translation, stopping at the first stage that
 * fails, and turns the outcome into a stored-expression value. Each stage reads buffers the
 * previous one filled in the workspace.
 */
#include "formula/ll1/compile.h"

namespace formula::ll1 {

xb::Value CompileResult::to_value() const {
  switch (outcome) {
    case Outcome::accepted:
      return xb::Value(true);
    case Outcome::lexical_error:
      return xb::Value(false);
    case Outcome::syntax_error:
      break;
  }
  return xb::Value(matched_tokens);
}

CompileResult COMPILE(std::string_view text, const Language& language, const Vocabulary& vocabulary,
                      const Translate& translate, Workspace* workspace) {
  Workspace local;
  Workspace& w = workspace ? *workspace : local;
  // A lexical error returns before P_PARS could clear this, so an old derivation must go here.
  w.derivation.clear();

  const ScanOutcome scanned = P_SCAN(language.automaton, text, vocabulary.words(), w.identifiers, w.tokens);
  if (!scanned.ok) return {CompileResult::Outcome::lexical_error, 0, scanned.error_position};

  const ParseOutcome parsed = P_PARS(language.table, vocabulary, w.tokens, translate ? &w.derivation : nullptr);
  if (!parsed.accepted) return {CompileResult::Outcome::syntax_error, parsed.matched, 0};

  if (translate) translate(Parse{language.table.grammar(), text, w.tokens, w.derivation});
  return {};
}

}  // namespace formula::ll1
