/*
 * Flattens the written table rows into one array of production numbers, checking every row and
 * entry against the grammar before storing it.
 */
#include "formula/ll1/parse_table.h"

#include <stdexcept>

namespace formula::ll1 {

CompiledTable::CompiledTable(const Grammar& grammar, const ParseTable& table) : grammar_(&grammar) {
  const int width = end() + 1;
  // Zero means no entry, as productions count from 1, so a nonterminal without a row fails on
  // every lookahead.
  cells_.assign(static_cast<std::size_t>(grammar.nonterminal_count() * width), 0);
  std::vector<bool> seen(static_cast<std::size_t>(grammar.nonterminal_count()), false);
  for (const TableRow& row : table) {
    const int nt = grammar.nonterminal_id(row.nonterminal);
    if (nt < 0) throw std::invalid_argument("parse table: unknown nonterminal " + row.nonterminal);
    if (seen[static_cast<std::size_t>(nt)]) throw std::invalid_argument("parse table: row " + row.nonterminal + " repeated");
    seen[static_cast<std::size_t>(nt)] = true;
    for (const TableEntry& entry : row.entries) {
      const int lookahead = entry.lookahead == kEmptyMark ? end() : grammar.terminal_id(entry.lookahead);
      if (lookahead < 0) throw std::invalid_argument("parse table: unknown lookahead " + entry.lookahead);
      // The range test must come first, because production() indexes without a check.
      if (entry.production < 1 || entry.production > grammar.production_count() ||
          grammar.production(entry.production).lhs != nt) {
        throw std::invalid_argument("parse table: production " + std::to_string(entry.production) +
                                    " does not belong to row " + row.nonterminal);
      }
      // With 3 terminals the width is 4, so nonterminal 2 at the end of the tokens is cell 2 * 4 +
      // 3 = 11.
      int& cell = cells_[static_cast<std::size_t>(nt * width + lookahead)];
      if (cell == 0) {
        cell = entry.production;
        ++entries_;
      }
    }
  }
}

}  // namespace formula::ll1
