// The parser of stored expressions: builds the syntax tree of one text.
//
// Precedence, loosest first: assignments (:= += -= *= /= %= ^= **=, right to
// left); .OR.; .AND.; .NOT. and !; the relational operators (< > <= >= = ==
// != <> # $, one level, left to right); + -; * / %; ** ^; unary + - and
// prefix ++ --; then postfix [ ] : ++ -- and alias->. Chains of one level
// become one node, so a text of thousands of terms needs no deep recursion;
// nesting deeper than kMaxNesting is "expression too complex". Every fault
// is a CompileError with its position.
#pragma once

#include <string_view>

#include "xbase/expr/ast.h"

namespace xb::expr {

struct ParseOptions {
  // Macro variables inside block literals are put in place when the block
  // is created. Off for a text that is itself the result of that expansion.
  bool early_macros = true;
};

NodePtr parse(std::string_view text, ParseOptions options = {});

}  // namespace xb::expr
