// The statement formula language as data for the LL(1) toolkit: its scanner
// automaton, its grammar of 21 nonterminals and 75 productions, its literal
// parse table and the four keyword sets of the places that compile it.
//
// Every structure is built once per process, on first use, and is immutable:
// callers may share them freely (also across runtimes and threads).
//
// Tokens: words (codes, numbers, keywords; digits, letters and
// `~!#@()$%^&_|\{}[]:;'.?" ), the single characters - * / , < > =, a lone +,
// and the pair +- (no symbol of any set, so an identifier). Blanks separate
// tokens; any other byte (a tab, a line end, bytes 128-255) is a lexical
// error.
#pragma once

#include <span>
#include <string_view>

#include "formula/ll1/automaton.h"
#include "formula/ll1/compile.h"
#include "formula/ll1/grammar.h"
#include "formula/ll1/parse_table.h"
#include "formula/ll1/parser.h"

namespace formula {

// INITLEX: the five-state automaton.
const ll1::Automaton& INITLEX();

// INITGR: the grammar.
const ll1::Grammar& INITGR();

// INITPTAB: the parse table as literal rows, nonterminal rows only, in the
// order S, SCT, CNT, CODE, CNTp, CNTpp, SST, NEp, CODE1, Tp, VSI, Ep, COLE,
// CEp, CEpp, NUM, ID, PST, SCTR, REp, PDACA.
const ll1::ParseTable& INITPTAB();

// The language ready for COMPILE (the table above, compiled).
const ll1::Language& formula_language();

// The places that compile formulas, each with its own keyword and symbol set.
enum class Dialect {
  cell_check,              // the row editor: no "rep", "si" nor ","
  correlation_check,       // the correlation editor: statement expressions only
  cell_evaluation,         // extraction and recalculation: everything
  correlation_evaluation,  // correlation verification: no "daca", "rul" nor relations
};

const ll1::Vocabulary& vocabulary(Dialect dialect);

// The 18 account function words, in keyword order (sid, sic, ..., rfc).
std::span<const std::string_view> account_words();

// Production numbers the translator and the checks refer to by name.
namespace production {
inline constexpr int kFirstAccountWord = 5;  // CNT -> sid; 5..22 one account word each
inline constexpr int kLastAccountWord = 22;
inline constexpr int kCount = 75;
}  // namespace production

}  // namespace formula
