/*
 * Pins down the fixed data of the formula language: the grammar, its literal parse table and the
 * words of each dialect. The literal table is compared with one built afresh from the grammar, so
 * changing either without the other fails. The remaining tests check counts, orders and lookaheads
 * by value, which catches a change made consistently to both.
 */
#include "formula/language.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "formula/ll1/builder.h"

namespace formula {
namespace {

// Productions are addressed by number throughout, so inserting or moving one shifts the numbers
// expected here and in the tests below.
TEST(FormulaLanguage, GrammarShape) {
  const ll1::Grammar& g = INITGR();
  EXPECT_EQ(g.nonterminal_count(), 21);
  EXPECT_EQ(g.terminal_count(), 38);
  EXPECT_EQ(g.production_count(), production::kCount);
  EXPECT_EQ(g.nonterminal_name(g.start()), "S");
  // The account word productions 5..22 and the keyword order differ on rdb/rcr.
  EXPECT_EQ(g.terminal_name(g.production(13).rhs[0].id), "rpd");
  // Counting from production 5, rdb is at offset 10, yet it is at index 8 in account_words(). An
  // index in one order therefore cannot be used in the other.
  EXPECT_EQ(g.terminal_name(g.production(15).rhs[0].id), "rdb");
  EXPECT_EQ(g.terminal_name(g.production(22).rhs[0].id), "rfc");
  EXPECT_EQ(account_words()[8], "rdb");
  EXPECT_EQ(account_words().size(), 18u);
}

// The literal table must be exactly the LL(1) table of the grammar.
TEST(FormulaLanguage, LiteralTableIsTheGrammarsTable) {
  const ll1::BuiltTable built = ll1::CONSTRPARSTAB(INITGR());
  EXPECT_TRUE(built.conflicts.empty());
  const ll1::ParseTable& literal = INITPTAB();
  // Must hold before the loop, which indexes both tables with the same row number; the entry
  // counts are asserted for the same reason.
  ASSERT_EQ(literal.size(), built.table.size());
  int entries = 0;
  for (std::size_t row = 0; row < literal.size(); ++row) {
    EXPECT_EQ(literal[row].nonterminal, built.table[row].nonterminal) << "row " << row;
    ASSERT_EQ(literal[row].entries.size(), built.table[row].entries.size()) << literal[row].nonterminal;
    for (std::size_t e = 0; e < literal[row].entries.size(); ++e) {
      EXPECT_EQ(literal[row].entries[e], built.table[row].entries[e])
          << literal[row].nonterminal << " entry " << e << ": " << literal[row].entries[e].lookahead;
    }
    entries += static_cast<int>(literal[row].entries.size());
  }
  EXPECT_EQ(literal.size(), 21u);
  EXPECT_EQ(entries, 153);
  // The compiled form must hold as many entries as the literal one.
  EXPECT_EQ(formula_language().table.entry_count(), 153);

  // Row order is part of the contract, since the comparison above pairs rows by position.
  const char* order[] = {"S",  "SCT", "CNT", "CODE", "CNTp", "CNTpp", "SST", "NEp", "CODE1", "Tp",   "VSI",
                         "Ep", "COLE", "CEp", "CEpp", "NUM", "ID",    "PST", "SCTR", "REp",   "PDACA"};
  for (std::size_t row = 0; row < 21; ++row) EXPECT_EQ(literal[row].nonterminal, order[row]);
}

TEST(FormulaLanguage, EmptyProductionsOnTheirLookaheadsOnly) {
  std::map<int, std::set<std::string>> lookaheads;
  for (const ll1::TableRow& row : INITPTAB()) {
    for (const ll1::TableEntry& e : row.entries) {
      // An empty right-hand side marks a production that matches no tokens; its lookaheads are
      // gathered from all the rows.
      if (INITGR().production(e.production).rhs.empty()) lookaheads[e.production].insert(e.lookahead);
    }
  }
  // "ee" as a lookahead stands for the end of the input.
  const std::set<std::string> end{"ee"};
  const std::set<std::string> end_or_condition{"ee", "daca"};
  const std::set<std::string> after_code{"+", "-", "*", "/", "col", "ee", "daca"};
  const std::map<int, std::set<std::string>> expected = {
      {25, end},         {64, end},         {69, end},        {33, end_or_condition},
      {49, end_or_condition}, {55, end_or_condition}, {39, after_code}, {44, after_code},
  };
  // Comparing whole maps catches a missing lookahead as well as an extra one. Production 39, for
  // example, may be chosen before "col" or "daca", but not before "la".
  EXPECT_EQ(lookaheads, expected);
}

TEST(FormulaLanguage, DialectWords) {
  struct Case {
    Dialect dialect;
    std::size_t keywords;
    std::vector<std::string> symbols;
  };
  // The symbols are compared in order. The comma is absent from cell_check but present in
  // cell_evaluation, so a vocabulary cannot stand in for another.
  const Case cases[] = {
      {Dialect::cell_check, 25, {"+", "-", "*", "/", ">", "<", "#", "="}},
      {Dialect::correlation_check, 7, {"+", "-", ",", "*", "/"}},
      {Dialect::cell_evaluation, 27, {"+", "-", ",", "*", "/", ">", "<", "#", "="}},
      {Dialect::correlation_evaluation, 25, {"+", "-", ",", "*", "/"}},
  };
  for (const Case& c : cases) {
    const ll1::WordSet& words = vocabulary(c.dialect).words();
    EXPECT_EQ(words.keywords.size(), c.keywords);
    EXPECT_EQ(words.special_symbols, c.symbols);
    // Every word names a terminal of the grammar.
    for (const std::string& w : words.keywords) EXPECT_GE(INITGR().terminal_id(w), 0) << w;
  }
  // Equal counts would not reveal two swapped keywords, so some positions are checked as well.
  EXPECT_EQ(vocabulary(Dialect::cell_check).words().keywords[4], "la");
  EXPECT_EQ(vocabulary(Dialect::cell_check).words().keywords[5], "sid");
  EXPECT_EQ(vocabulary(Dialect::correlation_check).words().keywords,
            (std::vector<std::string>{"nr", "st", "rd", "col", "rep", "la", "si"}));
  EXPECT_EQ(vocabulary(Dialect::cell_evaluation).words().keywords.back(), "rul");
}

}  // namespace
}  // namespace formula
