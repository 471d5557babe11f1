/*
 * Builds the scanner automaton, the grammar and the keyword sets of the formula language, each on
 * first use. All dialects share one automaton and one grammar; they differ only in the words and
 * symbols that make_words lists. formula_language joins the automaton with the compiled parse
 * table, and a caller pairs it with the vocabulary of its dialect.
 */
#include "formula/language.h"

#include <string>
#include <vector>

namespace formula {
namespace {

using Alternatives = std::vector<std::vector<std::string>>;

// Not the order of the productions: here "rdb" and "rcr" come before "rpd" and "rpc", there after
// them. A production number from 5 to 22 must therefore not be used as an index into this array;
// "rpd" is production 13 but the eleventh word here.
constexpr std::string_view kAccountWords[] = {"sid", "sic", "sfd", "sfc", "sia", "sip", "sfa", "sfp", "rdb",
                                              "rcr", "rpd", "rpc", "spd", "spa", "spc", "spp", "rfd", "rfc"};

// The account words in the order of productions 5 to 22.
constexpr std::string_view kAccountProductions[] = {"sid", "sic", "sfd", "sfc", "sia", "sip",
                                                    "sfa", "sfp", "rpd", "rpc", "rdb", "rcr",
                                                    "spd", "spa", "spc", "spp", "rfd", "rfc"};

// The point is a word character, so 1.5 is one token. So is #, unlike the other relation signs:
// "#5" runs on as a single word and needs a blank after the #, while ">5" ends its first token at
// the >.
constexpr std::string_view kWordCharacters =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ`~!#@()$%^&_|\\{}[]:;'.?\"";

ll1::Automaton make_automaton() {
  const std::string word(kWordCharacters);
  // Each state is {number, final, transitions}. State 1 skips blanks, 2 gathers a word, 3 ends a
  // one-character token, and 4 and 5 tell + from +-. So "12+-3" gives 12, +- and 3, while "12-3"
  // gives 12, - and 3.
  return ll1::Automaton({
      {1, false, {{1, " "}, {2, word}, {3, "-*/,<>="}, {4, "+"}}},
      {2, true, {{2, word}}},
      {3, true, {}},
      {4, true, {{5, "-"}}},
      {5, true, {}},
  });
}

ll1::GrammarRecord make_grammar() {
  ll1::GrammarRecord g;
  g.nonterminals = {"S",  "SCT", "CNT",  "CODE",  "CNTp", "CNTpp", "SST", "Tp",    "VSI",  "Ep",  "CEp",
                    "NEp", "CEpp", "NUM", "CODE1", "ID",   "COLE",  "PST", "PDACA", "SCTR", "REp"};
  for (std::string_view w : kAccountWords) g.terminals.emplace_back(w);
  for (const char* t : {"nr", "st", "rd", "col", "la", "rep", "si", ",", "+", "-", "*", "/", "num", "id", "daca",
                        "rul", ">", "<", "#", "="}) {
    g.terminals.emplace_back(t);
  }

  Alternatives account_words;
  for (std::string_view w : kAccountProductions) account_words.push_back({std::string(w)});
  // A production's number is its place in this list counted over all alternatives, so adding or
  // moving one renumbers those after it, and kFirstAccountWord and kLastAccountWord with them.
  // "ee" is the empty alternative. For example, "rd 5 col 2" derives through 2, 32, 23, 62, 39,
  // 54, 23, 62, 39, 55 and 64.
  g.productions = {
      {"S", {{"SCT"}, {"SST", "PST"}, {"SCTR"}}},                                      // 1-3
      {"SCT", {{"CNT", "CODE", "CNTp"}}},                                              // 4
      {"CNT", account_words},                                                          // 5-22
      {"CODE", {{"NUM"}, {"ID"}}},                                                     // 23-24
      {"CNTp", {{"ee"}, {"+", "CNTpp"}, {"-", "CNTpp"}}},                              // 25-27
      {"CNTpp", {{"SCT"}, {"CODE", "CNTp"}}},                                          // 28-29
      {"SST", {{"nr", "NUM", "NEp"}, {"st", "CODE", "rd", "CODE1", "Tp", "COLE"}, {"rd", "CODE", "Tp", "COLE"}}},
      {"NEp", {{"ee"}, {"+", "SST"}, {"-", "SST"}, {"*", "SST"}, {"/", "SST"}}},      // 33-37
      {"CODE1", {{"CODE"}}},                                                           // 38
      {"Tp", {{"ee"}, {"la", "CODE"}, {"rep", "CODE"}, {"si", "CODE", "VSI"}, {",", "CODE", "VSI"}}},  // 39-43
      {"VSI", {{"ee"}, {"si", "CODE", "VSI"}, {",", "CODE", "VSI"}}},                  // 44-46
      {"Ep", {{"SST"}, {"CODE", "Tp", "COLE"}}},                                       // 47-48
      {"COLE", {{"ee"}, {"*", "SST"}, {"/", "SST"}, {"+", "Ep"}, {"-", "Ep"}, {"col", "CODE", "Tp", "CEp"}}},
      {"CEp", {{"ee"}, {"+", "CEpp"}, {"-", "CEpp"}, {"*", "SST"}, {"/", "SST"}}},    // 55-59
      {"CEpp", {{"SST"}, {"CODE", "Tp", "CEp"}}},                                      // 60-61
      {"NUM", {{"num"}}},                                                              // 62
      {"ID", {{"id"}}},                                                                // 63
      {"PST", {{"ee"}, {"daca", "PDACA"}}},                                            // 64-65
      {"SCTR",
       {{"rul", "CODE", "=", "CODE1", "REp"}, {"+", "rul", "CODE", "=", "CODE1", "REp"},
        {"-", "rul", "CODE", "=", "CODE1", "REp"}}},                                   // 66-68
      {"REp", {{"ee"}, {"+", "CODE", "=", "CODE1", "REp"}, {"-", "CODE", "=", "CODE1", "REp"}, {"daca", "PDACA"}}},
      {"PDACA", {{">", "NUM"}, {"<", "NUM"}, {"#", "NUM"}}},                           // 73-75
  };
  g.start = std::string(1, 'S');
  // ID and NUM derive the two terminals that stand for varying text, a code or a number, where the
  // other terminals are fixed words and signs.
  g.value_nonterminals = {"ID", "NUM"};
  g.identifier_terminal = "id";
  g.number_terminal = "num";
  return g;
}

// A word left out of a dialect is no scanning error: it is read as an identifier, and the formula
// fails only if the grammar allows no code at that place.
ll1::WordSet make_words(Dialect dialect) {
  ll1::WordSet words;
  const bool cell_check = dialect == Dialect::cell_check;
  const bool correlation_check = dialect == Dialect::correlation_check;
  words.keywords = {"nr", "st", "rd", "col"};
  if (!cell_check) words.keywords.insert(words.keywords.end(), {"rep", "la", "si"});
  if (cell_check) words.keywords.push_back("la");
  // Only the correlation editor lacks the account words; correlation verification still accepts
  // them.
  if (!correlation_check) {
    for (std::string_view w : kAccountWords) words.keywords.emplace_back(w);
  }
  // "daca" and "rul" go together with the relation signs added below, because the productions of
  // either word need such a sign.
  if (dialect == Dialect::cell_check || dialect == Dialect::cell_evaluation) {
    words.keywords.insert(words.keywords.end(), {"daca", "rul"});
  }

  words.special_symbols = {"+", "-"};
  if (!cell_check) words.special_symbols.push_back(",");
  words.special_symbols.insert(words.special_symbols.end(), {"*", "/"});
  if (dialect == Dialect::cell_check || dialect == Dialect::cell_evaluation) {
    words.special_symbols.insert(words.special_symbols.end(), {">", "<", "#", "="});
  }
  return words;
}

}  // namespace

const ll1::Automaton& INITLEX() {
  static const ll1::Automaton automaton = make_automaton();
  return automaton;
}

const ll1::Grammar& INITGR() {
  static const ll1::Grammar grammar(make_grammar());
  return grammar;
}

const ll1::Language& formula_language() {
  // The table is declared before the language that uses it, so it is built first and destroyed
  // last.
  static const ll1::CompiledTable table(INITGR(), INITPTAB());
  static const ll1::Language language{INITLEX(), table};
  return language;
}

const ll1::Vocabulary& vocabulary(Dialect dialect) {
  // The first call builds all four sets, whichever dialect it asks for; later calls only choose
  // one.
  static const ll1::Vocabulary cell_check(make_words(Dialect::cell_check), INITGR());
  static const ll1::Vocabulary correlation_check(make_words(Dialect::correlation_check), INITGR());
  static const ll1::Vocabulary cell_evaluation(make_words(Dialect::cell_evaluation), INITGR());
  static const ll1::Vocabulary correlation_evaluation(make_words(Dialect::correlation_evaluation), INITGR());
  switch (dialect) {
    case Dialect::cell_check:
      return cell_check;
    case Dialect::correlation_check:
      return correlation_check;
    case Dialect::cell_evaluation:
      return cell_evaluation;
    case Dialect::correlation_evaluation:
      break;
  }
  return correlation_evaluation;
}

// The span views a constant array of static lifetime, so it may be kept.
std::span<const std::string_view> account_words() { return kAccountWords; }

}  // namespace formula
