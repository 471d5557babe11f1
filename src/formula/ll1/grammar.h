// A context-free grammar as the LL(1) toolkit takes it: a record of named
// symbols and productions (GrammarRecord, plain data a language writes out),
// and the same grammar resolved to symbol numbers for the parser and the
// table builder (Grammar).
//
// Productions are numbered 1, 2, 3... over the record's production groups in
// order, alternatives in order. The alternative {"ee"} is the empty one.
// Value nonterminals are those whose parse keeps the text of the token they
// stand for; each must derive one terminal.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace formula::ll1 {

// The mark of the empty alternative, and the lookahead at the end of the tokens.
inline constexpr std::string_view kEmptyMark = "ee";

struct ProductionGroup {
  std::string lhs;
  std::vector<std::vector<std::string>> alternatives;
};

struct GrammarRecord {
  std::vector<std::string> nonterminals;
  std::vector<std::string> terminals;
  std::vector<ProductionGroup> productions;
  std::string start;
  std::vector<std::string> value_nonterminals;
  std::string identifier_terminal;  // the terminal of identifier tokens ("id")
  std::string number_terminal;      // the terminal of number tokens ("num")
};

// A symbol of a resolved grammar.
struct Symbol {
  bool terminal = false;
  int id = 0;  // index into terminals or nonterminals
  friend bool operator==(Symbol, Symbol) = default;
};

struct Production {
  int number = 0;            // 1-based
  int lhs = 0;               // nonterminal id
  std::vector<Symbol> rhs;   // empty for the empty alternative
};

// Immutable once built.
class Grammar {
 public:
  // Throws std::invalid_argument when a symbol is unknown, a name is both a
  // terminal and a nonterminal, or the start or value symbols are missing.
  explicit Grammar(GrammarRecord record);

  const GrammarRecord& record() const { return record_; }

  int terminal_count() const { return static_cast<int>(record_.terminals.size()); }
  int nonterminal_count() const { return static_cast<int>(record_.nonterminals.size()); }
  const std::string& terminal_name(int id) const { return record_.terminals[static_cast<std::size_t>(id)]; }
  const std::string& nonterminal_name(int id) const { return record_.nonterminals[static_cast<std::size_t>(id)]; }
  int terminal_id(std::string_view name) const;     // -1 when not a terminal
  int nonterminal_id(std::string_view name) const;  // -1 when not a nonterminal

  int production_count() const { return static_cast<int>(productions_.size()); }
  const Production& production(int number) const { return productions_[static_cast<std::size_t>(number - 1)]; }
  const std::vector<Production>& productions() const { return productions_; }

  int start() const { return start_; }
  int identifier_terminal() const { return identifier_terminal_; }
  int number_terminal() const { return number_terminal_; }
  bool is_value_nonterminal(int id) const { return value_[static_cast<std::size_t>(id)]; }

 private:
  GrammarRecord record_;
  std::unordered_map<std::string, int> terminal_ids_;
  std::unordered_map<std::string, int> nonterminal_ids_;
  std::vector<Production> productions_;
  std::vector<bool> value_;
  int start_ = 0;
  int identifier_terminal_ = 0;
  int number_terminal_ = 0;
};

}  // namespace formula::ll1
