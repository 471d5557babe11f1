/*
 * Derives an LL(1) table from a grammar in three stages that must run in order: FIRST1 sets, then
 * FOLLOW1 sets from them, then table rows from both. The two set stages sweep the productions
 * until a full pass adds nothing; this ends because the sets only grow and their size is fixed.
 * GETFIRST1 serves all three stages, and during the first it reads sets that are still incomplete.
 */
#include "formula/ll1/builder.h"

namespace formula::ll1 {
namespace {

// Adds the members of `from` to `into`, leaving out "ee" when asked; true
// when `into` grew.
bool add_all(TerminalSet& into, const TerminalSet& from, bool with_empty) {
  bool grew = false;
  // "ee" is the last slot, so stopping one short leaves it out.
  const std::size_t count = with_empty ? from.size() : from.size() - 1;
  for (std::size_t i = 0; i < count; ++i) {
    if (from[i] && !into[i]) into[i] = grew = true;
  }
  return grew;
}

}  // namespace

std::vector<TerminalSet> CALCFIRST1TAB(const Grammar& grammar) {
  const auto empty = static_cast<std::size_t>(grammar.terminal_count());
  std::vector<TerminalSet> first(static_cast<std::size_t>(grammar.nonterminal_count()), TerminalSet(empty + 1));
  for (bool changed = true; changed;) {
    changed = false;
    for (const Production& p : grammar.productions()) {
      TerminalSet& set = first[static_cast<std::size_t>(p.lhs)];
      const TerminalSet of_rhs = GETFIRST1(grammar, first, p.rhs);
      changed |= add_all(set, of_rhs, true);
    }
  }
  return first;
}

// Walks the sequence for as long as the symbols so far can vanish. With A deriving "a" or nothing,
// the sequence A b gives {a, b}, while A alone gives {a, ee}.
TerminalSet GETFIRST1(const Grammar& grammar, const std::vector<TerminalSet>& first,
                      std::span<const Symbol> sequence) {
  const auto empty = static_cast<std::size_t>(grammar.terminal_count());
  TerminalSet set(empty + 1);
  for (const Symbol s : sequence) {
    if (s.terminal) {
      set[static_cast<std::size_t>(s.id)] = true;
      return set;
    }
    const TerminalSet& of = first[static_cast<std::size_t>(s.id)];
    add_all(set, of, false);
    if (!of[empty]) return set;
  }
  set[empty] = true;  // every symbol can vanish, or there is none
  return set;
}

std::vector<TerminalSet> CALCFOLLOW1TAB(const Grammar& grammar, const std::vector<TerminalSet>& first) {
  const auto empty = static_cast<std::size_t>(grammar.terminal_count());
  std::vector<TerminalSet> follow(static_cast<std::size_t>(grammar.nonterminal_count()), TerminalSet(empty + 1));
  follow[static_cast<std::size_t>(grammar.start())][empty] = true;
  for (bool changed = true; changed;) {
    changed = false;
    for (const Production& p : grammar.productions()) {
      for (std::size_t i = 0; i < p.rhs.size(); ++i) {
        if (p.rhs[i].terminal) continue;
        TerminalSet& set = follow[static_cast<std::size_t>(p.rhs[i].id)];
        const TerminalSet rest = GETFIRST1(grammar, first, std::span<const Symbol>(p.rhs).subspan(i + 1));
        // In a FIRST1 set "ee" means that the rest can vanish, not that the input ends, so it is
        // dropped here. When it is present, whatever follows the left-hand side follows this
        // symbol too, and there "ee" is a real end of input and is copied.
        changed |= add_all(set, rest, false);
        if (rest[empty]) changed |= add_all(set, follow[static_cast<std::size_t>(p.lhs)], true);
      }
    }
  }
  return follow;
}

BuiltTable CONSTRPARSTAB(const Grammar& grammar) {
  const auto first = CALCFIRST1TAB(grammar);
  const auto follow = CALCFOLLOW1TAB(grammar, first);
  const auto empty = static_cast<std::size_t>(grammar.terminal_count());
  auto lookahead_name = [&](std::size_t t) {
    return t == empty ? std::string(kEmptyMark) : grammar.terminal_name(static_cast<int>(t));
  };

  BuiltTable built;
  std::vector<int> row_of(static_cast<std::size_t>(grammar.nonterminal_count()), -1);
  std::vector<std::vector<int>> taken(static_cast<std::size_t>(grammar.nonterminal_count()),
                                      std::vector<int>(empty + 1, 0));
  for (const Production& p : grammar.productions()) {
    const auto lhs = static_cast<std::size_t>(p.lhs);
    if (row_of[lhs] < 0) {
      row_of[lhs] = static_cast<int>(built.table.size());
      built.table.push_back({grammar.nonterminal_name(p.lhs), {}});
    }
    TableRow& row = built.table[static_cast<std::size_t>(row_of[lhs])];
    auto add = [&](std::size_t t) {
      int& cell = taken[lhs][t];
      // Production numbers start at 1, so 0 marks a free cell. An alternative can reach a cell
      // twice, through FOLLOW1 and FIRST1, and is entered once. If productions 2 and 3 both claim
      // a cell, 2 stays and the conflict records 2 and 3.
      if (cell == 0) {
        cell = p.number;
        row.entries.push_back({lookahead_name(t), p.number});
      } else if (cell != p.number) {
        built.conflicts.push_back({row.nonterminal, lookahead_name(t), cell, p.number});
      }
    };
    const TerminalSet of_rhs = GETFIRST1(grammar, first, p.rhs);
    if (of_rhs[empty]) {
      for (std::size_t t = 0; t <= empty; ++t) {
        if (follow[lhs][t]) add(t);
      }
    }
    for (std::size_t t = 0; t < empty; ++t) {
      if (of_rhs[t]) add(t);
    }
  }
  return built;
}

}  // namespace formula::ll1
