// The editors' syntax checks of formulas: a cell formula in the row editor,
// a correlation side in the correlation editor. Each compiles the text
// without translating it and says whether it is derived.
#pragma once

#include <string>
#include <string_view>

#include "formula/ll1/compile.h"

namespace formula {

// VERSYNTSIT: checks a cell formula (the editor passes it trimmed). Returns
// accepted, a lexical error, or a syntax error with the count of tokens
// accepted before the failing one. `derived` becomes '1' when the formula's
// tokens hold the keyword "rd" (for a lexical error: the tokens read before
// it), else '0', whatever the outcome.
ll1::CompileResult VERSYNTSIT(std::string_view text, char& derived);

// VERSYNTCOR: the same for a side of a correlation, with its words.
ll1::CompileResult VERSYNTCOR(std::string_view text, char& derived);

// The editors' message for a check result; empty when accepted:
// "Eroare de sintaxa la cuvintul <n> !" naming the failing word (count + 1),
// or "Caracter necunoscut in expresie !".
std::string syntax_check_message(const ll1::CompileResult& result);

}  // namespace formula
