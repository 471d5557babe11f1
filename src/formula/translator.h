// The formula language's translator: for each production of a parsed
// formula, the calls of its translation template, made on a Semantics in
// source order. Token texts are passed as data; nothing is turned into source
// text or compiled. The number after a relation is passed as its value.
//
// The walk keeps its own stack on the heap, so a formula of any length is
// translated without deep recursion.
#pragma once

#include <string_view>

#include "formula/language.h"
#include "formula/ll1/compile.h"
#include "formula/semantics.h"

namespace formula {

// Translates a parse of the formula language (as COMPILE hands it over).
// Throws whatever the semantics throw; std::logic_error when the derivation
// does not belong to this language.
void translate(const ll1::Parse& parse, Semantics& semantics);

// COMPILE of the formula language in translating mode: scans and parses the
// text with the dialect's words and, when it is accepted, translates it.
ll1::CompileResult compile_formula(std::string_view text, Dialect dialect, Semantics& semantics,
                                   ll1::Workspace* workspace = nullptr);

// The value of a number token (digits with an optional decimal point).
double number_value(std::string_view literal);

}  // namespace formula
