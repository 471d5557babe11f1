// COMPILE: scan, parse and (in translating mode) translate one text with a
// language made of an automaton and a parse table over its grammar.
//
// The result has three outcomes, kept apart because callers report them
// differently: accepted; a lexical error (nothing parsed); a syntax error with
// the count of tokens matched before the failing one, where 0 (failing on the
// first token) is a count like any other and never a lexical error.
//
// The translator runs only after the whole text has parsed. Whatever it throws
// leaves COMPILE unchanged; the workspace then still holds the parse.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "formula/ll1/automaton.h"
#include "formula/ll1/parse_table.h"
#include "formula/ll1/parser.h"
#include "formula/ll1/scanner.h"
#include "xbase/value.h"

namespace formula::ll1 {

struct CompileResult {
  enum class Outcome { accepted, lexical_error, syntax_error };
  Outcome outcome = Outcome::accepted;
  int matched_tokens = 0;          // syntax error: tokens accepted before the failing one
  std::size_t error_position = 0;  // lexical error: offset of the byte that stopped the scan

  bool accepted() const { return outcome == Outcome::accepted; }
  bool lexical_error() const { return outcome == Outcome::lexical_error; }
  bool syntax_error() const { return outcome == Outcome::syntax_error; }

  // The result as stored expressions see it: .T., .F. or the count.
  xb::Value to_value() const;

  friend bool operator==(const CompileResult&, const CompileResult&) = default;
};

// A language: its automaton and its table (which refers to its grammar). Both
// must outlive the Language.
struct Language {
  const Automaton& automaton;
  const CompiledTable& table;
};

// What a translator is given: views valid during the call only.
struct Parse {
  const Grammar& grammar;
  std::string_view text;
  const std::vector<Token>& tokens;
  const std::vector<DerivationStep>& derivation;
};

using Translate = std::function<void(const Parse&)>;

// Buffers of one compilation, reusable to spare allocations. After COMPILE
// they hold its tokens (those read before a lexical error, too), its
// identifier table and its derivation; token texts are views into the text.
struct Workspace {
  std::vector<Token> tokens;
  IdentifierTable identifiers;
  std::vector<DerivationStep> derivation;
};

// Compiles `text`. An empty `translate` stops after the parse (checking mode).
CompileResult COMPILE(std::string_view text, const Language& language, const Vocabulary& vocabulary,
                      const Translate& translate = {}, Workspace* workspace = nullptr);

}  // namespace formula::ll1
