// The offline table builder: FIRST1 and FOLLOW1 sets of a grammar and the
// LL(1) table they give. Nothing calls it while compiling a formula (a
// language keeps its table as literal data); it rebuilds that data and proves
// it matches its grammar.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "formula/ll1/grammar.h"
#include "formula/ll1/parse_table.h"

namespace formula::ll1 {

// A set of terminals, indexed by terminal id, with one more slot at index
// terminal_count for "ee": the empty string in a FIRST1 set, the end of the
// input in a FOLLOW1 set.
using TerminalSet = std::vector<bool>;

// CALCFIRST1TAB: FIRST1 of every nonterminal, indexed by nonterminal id.
std::vector<TerminalSet> CALCFIRST1TAB(const Grammar& grammar);

// GETFIRST1: FIRST1 of a sequence of symbols ({"ee"} for the empty one).
TerminalSet GETFIRST1(const Grammar& grammar, const std::vector<TerminalSet>& first,
                      std::span<const Symbol> sequence);

// CALCFOLLOW1TAB: FOLLOW1 of every nonterminal, "ee" meaning the end of the
// input after the start symbol.
std::vector<TerminalSet> CALCFOLLOW1TAB(const Grammar& grammar, const std::vector<TerminalSet>& first);

// Two productions claiming one table cell; the first one is kept.
struct Conflict {
  std::string nonterminal;
  std::string lookahead;
  int kept = 0;
  int other = 0;
};

struct BuiltTable {
  ParseTable table;
  std::vector<Conflict> conflicts;  // empty for an LL(1) grammar
};

// CONSTRPARSTAB: one row per nonterminal, in the order its productions come;
// for each alternative in order, when its FIRST1 holds "ee" the entries for
// the FOLLOW1 of its nonterminal come first, then one entry per terminal of
// its FIRST1 (terminals in record order, "ee" last).
BuiltTable CONSTRPARSTAB(const Grammar& grammar);

}  // namespace formula::ll1
