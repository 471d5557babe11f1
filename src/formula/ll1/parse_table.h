// The LL(1) parse table: for each nonterminal, which production to expand on
// which lookahead terminal. ParseTable is the written form (a language keeps
// its table as literal rows; the builder produces the same form);
// CompiledTable resolves it against the grammar into one cell per
// (nonterminal, lookahead) for the parser.
//
// Only nonterminal rows are written. Matching a terminal against the same
// lookahead, and accepting when the start symbol is done and the tokens are
// used up, are fixed rules of the parser. The lookahead "ee" stands for the
// end of the tokens.
#pragma once

#include <string>
#include <vector>

#include "formula/ll1/grammar.h"

namespace formula::ll1 {

struct TableEntry {
  std::string lookahead;  // a terminal, or "ee"
  int production = 0;     // the production expanded (its right-hand side is the action)
  friend bool operator==(const TableEntry&, const TableEntry&) = default;
};

struct TableRow {
  std::string nonterminal;
  std::vector<TableEntry> entries;
  friend bool operator==(const TableRow&, const TableRow&) = default;
};

using ParseTable = std::vector<TableRow>;

// Immutable once built; refers to the grammar, which must outlive it.
class CompiledTable {
 public:
  // Throws std::invalid_argument when a row names an unknown nonterminal or
  // repeats one, an entry an unknown lookahead or production, or a production
  // of another nonterminal. Of two entries for one lookahead the first counts.
  CompiledTable(const Grammar& grammar, const ParseTable& table);

  const Grammar& grammar() const { return *grammar_; }

  // The lookahead index of the end of the tokens (terminals are 0..end-1).
  int end() const { return grammar_->terminal_count(); }

  // The production to expand for the nonterminal on the lookahead; 0 when
  // the table has no entry (a syntax error).
  int production(int nonterminal, int lookahead) const {
    if (lookahead < 0 || lookahead > end()) return 0;
    return cells_[static_cast<std::size_t>(nonterminal * (end() + 1) + lookahead)];
  }

  int entry_count() const { return entries_; }

 private:
  const Grammar* grammar_;
  std::vector<int> cells_;
  int entries_ = 0;
};

}  // namespace formula::ll1
