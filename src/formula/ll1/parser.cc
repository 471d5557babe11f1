/*
 * Maps scanned tokens to grammar terminals and runs the LL(1) parse over them with an explicit
 * symbol stack. The tokens must have been classified with the same word lists the Vocabulary
 * holds, because a keyword or symbol is identified by its position in its list. A terminal of -1
 * is not an error by itself; it fails once the parse reaches that token.
 */
#include "formula/ll1/parser.h"

namespace formula::ll1 {

Vocabulary::Vocabulary(WordSet words, const Grammar& grammar)
    : words_(std::move(words)),
      identifier_terminal_(grammar.identifier_terminal()),
      number_terminal_(grammar.number_terminal()) {
  for (const std::string& w : words_.keywords) keyword_terminals_.push_back(grammar.terminal_id(w));
  for (const std::string& s : words_.special_symbols) symbol_terminals_.push_back(grammar.terminal_id(s));
}

int Vocabulary::terminal_of(const Token& token) const {
  // For index 0 this wraps to the largest size_t, so the bounds tests below turn it into -1.
  const auto at = static_cast<std::size_t>(token.index - 1);
  switch (token.klass) {
    case kKeywordClass:
      return at < keyword_terminals_.size() ? keyword_terminals_[at] : -1;
    case kSpecialSymbolClass:
      return at < symbol_terminals_.size() ? symbol_terminals_[at] : -1;
    case kNumberClass:
      return number_terminal_;
    case kEmptyClass:
      return -1;
    default:
      return identifier_terminal_;
  }
}

ParseOutcome P_PARS(const CompiledTable& table, const Vocabulary& vocabulary, const std::vector<Token>& tokens,
                    std::vector<DerivationStep>* derivation) {
  const Grammar& grammar = table.grammar();
  if (derivation) derivation->clear();

  // The bottom entry, a terminal id no grammar has, is the end mark.
  const Symbol end_mark{true, -1};
  std::vector<Symbol> stack;
  stack.reserve(64);
  stack.push_back(end_mark);
  stack.push_back({false, grammar.start()});
  std::size_t next = 0;  // the lookahead token

  while (!stack.empty()) {
    const Symbol top = stack.back();
    stack.pop_back();
    const bool at_end = next == tokens.size();
    const int lookahead = at_end ? table.end() : vocabulary.terminal_of(tokens[next]);
    const int matched = static_cast<int>(next);

    // Tokens left over are reported here: with the start symbol done after 2 of 3 tokens, the
    // result is a failure with 2 matched.
    if (top == end_mark) return {at_end, matched};
    if (top.terminal) {
      if (at_end || lookahead != top.id) return {false, matched};
      ++next;
      continue;
    }
    const int number = table.production(top.id, lookahead);
    if (number == 0) return {false, matched};
    if (derivation) derivation->push_back({number, at_end ? -1 : matched});
    const std::vector<Symbol>& rhs = grammar.production(number).rhs;
    // Pushed in reverse so that the leftmost symbol is on top; an empty right-hand side pushes
    // nothing, and the nonterminal vanishes without consuming a token.
    stack.insert(stack.end(), rhs.rbegin(), rhs.rend());
  }
  return {false, static_cast<int>(next)};  // not reached: the end mark is always popped last
}

}  // namespace formula::ll1
