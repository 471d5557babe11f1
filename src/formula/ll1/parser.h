// The table-driven LL(1) parse of a token list. The parse keeps a stack of
// symbols starting with {start symbol, end}; a nonterminal on top is expanded
// by the table's production for the lookahead, a terminal on top must equal
// the lookahead and consumes the token, and the end mark accepts only when the
// tokens are used up, so tokens left over fail at the first of them.
//
// The result is the leftmost derivation: the productions expanded, in order,
// each with the token that was the lookahead when it was expanded (a value
// nonterminal's node takes that token's text). A translator rebuilds the tree
// from it: the children of a node follow it in order, each with its subtree.
#pragma once

#include <vector>

#include "formula/ll1/grammar.h"
#include "formula/ll1/parse_table.h"
#include "formula/ll1/scanner.h"

namespace formula::ll1 {

// A keyword and symbol set bound to the terminals of a grammar. Immutable.
class Vocabulary {
 public:
  Vocabulary(WordSet words, const Grammar& grammar);

  const WordSet& words() const { return words_; }

  // The lookahead terminal of a token: its spelling for a keyword or special
  // symbol, the number terminal, or the identifier terminal; -1 when the
  // spelling names no terminal (no table entry takes it).
  int terminal_of(const Token& token) const;

 private:
  WordSet words_;
  std::vector<int> keyword_terminals_;
  std::vector<int> symbol_terminals_;
  int identifier_terminal_;
  int number_terminal_;
};

struct DerivationStep {
  int production = 0;
  int token = -1;  // index of the lookahead token when expanded; -1 at the end of the tokens
};

struct ParseOutcome {
  bool accepted = false;
  int matched = 0;  // tokens matched; on failure the failing token is the next one
};

// P_PARS. When `derivation` is given it receives the derivation (cleared
// first; on failure it holds the steps taken so far). The table must come from
// a grammar without left recursion, which every LL(1) table does.
ParseOutcome P_PARS(const CompiledTable& table, const Vocabulary& vocabulary, const std::vector<Token>& tokens,
                    std::vector<DerivationStep>* derivation = nullptr);

}  // namespace formula::ll1
