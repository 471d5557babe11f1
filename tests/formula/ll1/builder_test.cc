/*
 * Tests the LL(1) toolkit on a small arithmetic grammar, independent of the formula language. The
 * grammar record becomes a Grammar, FIRST and FOLLOW sets are computed from it, and the parse
 * table is built from those. The table is then compiled and, with an automaton and a vocabulary,
 * drives COMPILE over sample texts. Inconsistent grammars and tables must be refused on
 * construction.
 */
#include "formula/ll1/builder.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "formula/ll1/compile.h"
#include "formula/ll1/parser.h"

namespace formula::ll1 {
namespace {

// Sums and products over numbers, identifiers and brackets:
//   E -> T Ep;  Ep -> + T Ep | ee;  T -> F Tp;  Tp -> * F Tp | ee;  F -> ( E ) | N | I;  N -> num;  I -> id
GrammarRecord arithmetic() {
  // Productions are numbered from 1 in the order of the alternatives: E is 1, Ep 2 and 3, T 4, Tp
  // 5 and 6, F 7 to 9, N 10, I 11. The tests below depend on these numbers, so new alternatives
  // belong in a copy, as the conflict test does it.
  GrammarRecord g;
  g.nonterminals = {"E", "Ep", "T", "Tp", "F", "N", "I"};
  g.terminals = {"+", "*", "(", ")", "num", "id"};
  g.productions = {
      {"E", {{"T", "Ep"}}},
      {"Ep", {{"+", "T", "Ep"}, {"ee"}}},
      {"T", {{"F", "Tp"}}},
      {"Tp", {{"*", "F", "Tp"}, {"ee"}}},
      {"F", {{"(", "E", ")"}, {"N"}, {"I"}}},
      {"N", {{"num"}}},
      {"I", {{"id"}}},
  };
  g.start = "E";
  // For these nonterminals the derivation is read together with the token matched, which is how
  // the last test recovers "x" and "7".
  g.value_nonterminals = {"N", "I"};
  g.identifier_terminal = "id";
  g.number_terminal = "num";
  return g;
}

// Lists a set in terminal order. The slot one past the last terminal stands for "ee", hence the
// loop bound of <=.
std::string names(const Grammar& g, const TerminalSet& set) {
  std::string out;
  for (int t = 0; t <= g.terminal_count(); ++t) {
    if (set[static_cast<std::size_t>(t)]) out += (out.empty() ? "" : " ") + (t == g.terminal_count() ? std::string("ee") : g.terminal_name(t));
  }
  return out;
}

TEST(Builder, FirstAndFollowSets) {
  const Grammar g(arithmetic());
  const auto first = CALCFIRST1TAB(g);
  // FOLLOW needs the FIRST sets: what follows T in "T Ep" is "+" from Ep and, as Ep can be empty,
  // also what follows E.
  const auto follow = CALCFOLLOW1TAB(g, first);
  struct Case {
    const char* nonterminal;
    const char* first;
    const char* follow;
  };
  const Case cases[] = {
      {"E", "( num id", ") ee"},     {"Ep", "+ ee", ") ee"},   {"T", "( num id", "+ ) ee"},
      {"Tp", "* ee", "+ ) ee"},      {"F", "( num id", "+ * ) ee"},
  };
  for (const Case& c : cases) {
    const auto nt = static_cast<std::size_t>(g.nonterminal_id(c.nonterminal));
    EXPECT_EQ(names(g, first[nt]), c.first) << c.nonterminal;
    EXPECT_EQ(names(g, follow[nt]), c.follow) << c.nonterminal;
  }
  // Tp can be empty, so the "+" of Ep joins the "*" of Tp, and "ee" stays because both can be
  // empty. A sequence without symbols gives just "ee".
  const Symbol sequence[] = {{false, g.nonterminal_id("Tp")}, {false, g.nonterminal_id("Ep")}};
  EXPECT_EQ(names(g, GETFIRST1(g, first, sequence)), "+ * ee");
  EXPECT_EQ(names(g, GETFIRST1(g, first, {})), "ee");
}

TEST(Builder, TableWithEmptyProductionsOnFollowSets) {
  const Grammar g(arithmetic());
  const BuiltTable built = CONSTRPARSTAB(g);
  EXPECT_TRUE(built.conflicts.empty());
  const ParseTable expected = {
      {"E", {{"(", 1}, {"num", 1}, {"id", 1}}},
      {"Ep", {{"+", 2}, {")", 3}, {"ee", 3}}},
      {"T", {{"(", 4}, {"num", 4}, {"id", 4}}},
      {"Tp", {{"*", 5}, {"+", 6}, {")", 6}, {"ee", 6}}},
      {"F", {{"(", 7}, {"num", 8}, {"id", 9}}},
      {"N", {{"num", 10}}},
      {"I", {{"id", 11}}},
  };
  // The comparison covers order too: entries go by production first and then by terminal, with
  // "ee" last. That is why Tp lists "*" before "+", although "+" is the earlier terminal.
  EXPECT_EQ(built.table, expected);
}

TEST(Builder, ReportsConflictsAndKeepsTheFirstEntry) {
  GrammarRecord g = arithmetic();
  g.productions[4].alternatives.push_back({"N", "*"});  // F -> N * competes with F -> N on num
  const BuiltTable built = CONSTRPARSTAB(Grammar(g));
  ASSERT_EQ(built.conflicts.size(), 1u);
  EXPECT_EQ(built.conflicts[0].nonterminal, "F");
  EXPECT_EQ(built.conflicts[0].lookahead, "num");
  EXPECT_EQ(built.conflicts[0].kept, 8);
  EXPECT_EQ(built.conflicts[0].other, 10);
}

TEST(Grammar, RefusesInconsistentRecords) {
  auto with = [](auto change) {
    GrammarRecord g = arithmetic();
    change(g);
    return g;
  };
  // Each record breaks one rule: an undeclared symbol, productions, start or value nonterminal for
  // an unknown Z, a nonterminal as number terminal, a name used for both kinds, "ee" declared as a
  // terminal, and an alternative with no symbols instead of {"ee"}.
  const GrammarRecord bad[] = {
      with([](GrammarRecord& g) { g.productions[0].alternatives[0].push_back("nothing"); }),
      with([](GrammarRecord& g) { g.productions.push_back({"Z", {{"num"}}}); }),
      with([](GrammarRecord& g) { g.start = "Z"; }),
      with([](GrammarRecord& g) { g.value_nonterminals.push_back("Z"); }),
      with([](GrammarRecord& g) { g.number_terminal = "E"; }),
      with([](GrammarRecord& g) { g.terminals.push_back("E"); }),
      with([](GrammarRecord& g) { g.terminals.push_back("ee"); }),
      with([](GrammarRecord& g) { g.productions[1].alternatives.push_back({}); }),
  };
  for (const GrammarRecord& g : bad) EXPECT_THROW(Grammar{g}, std::invalid_argument);
}

TEST(CompiledTable, RefusesRowsThatDoNotFitTheGrammar) {
  const Grammar g(arithmetic());
  // In turn: an unknown nonterminal, a repeated row, an unknown lookahead, another nonterminal's
  // production, and a number beyond the 11 productions.
  const ParseTable bad[] = {
      {{"Z", {{"num", 1}}}},
      {{"E", {{"num", 1}}}, {"E", {{"id", 1}}}},
      {{"E", {{"?", 1}}}},
      {{"E", {{"num", 2}}}},   // production of Ep
      {{"E", {{"num", 99}}}},
  };
  for (const ParseTable& t : bad) EXPECT_THROW(CompiledTable(g, t), std::invalid_argument);
}

TEST(Compile, AnyGrammarRunsThroughTheToolkit) {
  const Grammar g(arithmetic());
  const ParseTable table = CONSTRPARSTAB(g).table;
  const CompiledTable compiled(g, table);
  const std::string word = "abcdefghijklmnopqrstuvwxyz0123456789";
  // State 1 skips blanks, state 2 gathers letters and digits, and state 3 has no way out, so each
  // symbol is a token by itself. No state accepts "-", which is why "a-b" gives .F. rather than a
  // count.
  const Automaton automaton({
      {1, false, {{1, " "}, {2, word}, {3, "+*()"}}},
      {2, true, {{2, word}}},
      {3, true, {}},
  });
  const Vocabulary vocabulary(WordSet{{}, {"+", "*", "(", ")"}}, g);
  const Language language{automaton, compiled};

  // The result as stored expressions see it: .T., .F. or the count of tokens matched.
  auto shown = [](const xb::Value& v) {
    if (v.is_logical()) return std::string(v.logical() ? ".T." : ".F.");
    return v.is_number() ? std::to_string(static_cast<int>(v.num())) : std::string("?");
  };
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"(a+2)*b", ".T."}, {"a+", "2"}, {"a b", "1"}, {")", "0"}, {"a-b", ".F."}, {"((a)", "4"},
  };
  // A count tells how far the parse got: "a b" stops after 1 token because b cannot follow a,
  // while "((a)" matches all 4 and then lacks a bracket.
  for (const Case& c : cases) EXPECT_EQ(shown(COMPILE(c.text, language, vocabulary).to_value()), c.result) << c.text;

  // The derivation names each expansion and, for value nonterminals, its token.
  Workspace w;
  std::vector<int> productions;
  std::vector<std::string> values;
  const Translate collect = [&](const Parse& parse) {
    for (const DerivationStep& step : parse.derivation) {
      productions.push_back(step.production);
      if (parse.grammar.is_value_nonterminal(parse.grammar.production(step.production).lhs)) {
        // step.token is an index into parse.tokens; the text is copied into a string of the test's
        // own.
        values.emplace_back(parse.tokens[static_cast<std::size_t>(step.token)].text);
      }
    }
  };
  EXPECT_TRUE(COMPILE("x*7", language, vocabulary, collect, &w).accepted());
  // The leftmost derivation of x*7: E, T, F -> I, I -> id, then Tp -> * F Tp, F -> N, N -> num,
  // and finally the empty Tp (6) and Ep (3).
  EXPECT_EQ(productions, (std::vector<int>{1, 4, 9, 11, 5, 8, 10, 6, 3}));
  EXPECT_EQ(values, (std::vector<std::string>{"x", "7"}));
}

}  // namespace
}  // namespace formula::ll1
