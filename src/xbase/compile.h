// Stored expressions: xBase expression text compiled at run time.
//
// compile() turns text into a block that evaluates the expression (blocks of
// the form {|a,b| ...} inside the text become block values). Names are bound
// late: an unaliased name is a field of the current work area when there is
// one, else a variable; functions are found in the registry when called.
// A text that does not compile is reported as a CompileError, apart from
// run-time errors, which go through the error block.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace xb {

struct CompileError {
  std::string message;  // what is wrong, in a few words
  std::string text;     // the text that was compiled
  std::size_t position = 0;  // byte offset where the fault was found
};

// Compiles expression text. Throws CompileError.
BlockPtr compile(std::string_view text);
// The same without throwing: nullptr on failure, with the message when asked.
BlockPtr try_compile(std::string_view text, std::string* message = nullptr);
// &text: compiles and evaluates at once (run-time errors go through the
// error block; a compile failure raises the syntax error, generic code 7).
Value eval_text(std::string_view text);
// TYPE(text): the type letter of the expression's value, "U" when it names
// an unknown variable or field, "UE" when it does not compile (the empty
// text too), "UI" when it calls a routine that is not pure. Evaluates only
// pure routines and never changes anything.
std::string type_of_text(std::string_view text);

}  // namespace xb
