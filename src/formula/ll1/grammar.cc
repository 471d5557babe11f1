/*
 * Resolves a grammar written with names into one using ids, rejecting bad records by exception.
 * The constructor works in dependency order: symbol names get their list positions as ids,
 * productions are then translated through the two lookups, and the start and value symbols are
 * resolved last. Later code can therefore index by these ids without looking names up again.
 */
#include "formula/ll1/grammar.h"

#include <stdexcept>

namespace formula::ll1 {
namespace {

[[noreturn]] void bad(const std::string& what) { throw std::invalid_argument("grammar: " + what); }

}  // namespace

Grammar::Grammar(GrammarRecord record) : record_(std::move(record)) {
  for (std::size_t i = 0; i < record_.terminals.size(); ++i) {
    if (record_.terminals[i] == kEmptyMark) bad("\"ee\" cannot be a terminal");
    if (!terminal_ids_.emplace(record_.terminals[i], static_cast<int>(i)).second) {
      bad("terminal " + record_.terminals[i] + " repeated");
    }
  }
  for (std::size_t i = 0; i < record_.nonterminals.size(); ++i) {
    const std::string& name = record_.nonterminals[i];
    // The two name spaces must not overlap, because the productions below carry bare names and try
    // the terminals first.
    if (terminal_ids_.count(name) > 0 || name == kEmptyMark) bad(name + " is not a valid nonterminal");
    if (!nonterminal_ids_.emplace(name, static_cast<int>(i)).second) bad("nonterminal " + name + " repeated");
  }

  for (const ProductionGroup& group : record_.productions) {
    const int lhs = nonterminal_id(group.lhs);
    if (lhs < 0) bad("production of unknown nonterminal " + group.lhs);
    for (const std::vector<std::string>& alternative : group.alternatives) {
      Production p;
      // Numbers run on across groups: a group of two alternatives followed by a group of one gives
      // 1, 2 and 3, and each production sits at slot number - 1.
      p.number = static_cast<int>(productions_.size()) + 1;
      p.lhs = lhs;
      // Only "ee" standing alone is the empty alternative; beside other symbols it is rejected as
      // unknown, since neither symbol list may contain it.
      const bool empty = alternative.size() == 1 && alternative[0] == kEmptyMark;
      if (alternative.empty()) bad("alternative of " + group.lhs + " without symbols");
      for (const std::string& name : empty ? std::vector<std::string>{} : alternative) {
        if (const int t = terminal_id(name); t >= 0) {
          p.rhs.push_back({true, t});
        } else if (const int n = nonterminal_id(name); n >= 0) {
          p.rhs.push_back({false, n});
        } else {
          bad("unknown symbol " + name + " in a production of " + group.lhs);
        }
      }
      productions_.push_back(std::move(p));
    }
  }

  start_ = nonterminal_id(record_.start);
  if (start_ < 0) bad("unknown start symbol " + record_.start);
  identifier_terminal_ = terminal_id(record_.identifier_terminal);
  number_terminal_ = terminal_id(record_.number_terminal);
  if (identifier_terminal_ < 0 || number_terminal_ < 0) bad("value terminals must be terminals");
  value_.assign(record_.nonterminals.size(), false);
  for (const std::string& name : record_.value_nonterminals) {
    const int id = nonterminal_id(name);
    if (id < 0) bad("unknown value nonterminal " + name);
    value_[static_cast<std::size_t>(id)] = true;
  }
}

int Grammar::terminal_id(std::string_view name) const {
  const auto found = terminal_ids_.find(std::string(name));
  return found == terminal_ids_.end() ? -1 : found->second;
}

int Grammar::nonterminal_id(std::string_view name) const {
  const auto found = nonterminal_ids_.find(std::string(name));
  return found == nonterminal_ids_.end() ? -1 : found->second;
}

}  // namespace formula::ll1
