#include "xbase/compile.h"

#include "xbase/error.h"

namespace xb {

// Placeholder until the expression compiler lands.
BlockPtr compile(std::string_view text) { throw CompileError{"compiler not available", std::string(text), 0}; }

BlockPtr try_compile(std::string_view text, std::string* message) {
  try {
    return compile(text);
  } catch (const CompileError& e) {
    if (message) *message = e.message;
    return nullptr;
  }
}

Value eval_text(std::string_view text) {
  BlockPtr b = compile(text);
  return b->call({});
}

std::string type_of_text(std::string_view) { return "UE"; }

}  // namespace xb
