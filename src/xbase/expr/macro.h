// & macros: text compiled and evaluated at run time, through the runtime's
// cache of compiled texts.
#pragma once

#include <string>
#include <string_view>

#include "xbase/expr/code.h"
#include "xbase/expr/nodes.h"

namespace xb::expr {

// The text of a macro: its literal pieces with each variable's text put in
// place. A variable that does not exist raises "Variable does not exist";
// one that holds no string raises the argument error of "&".
std::string macro_text(const MacroText& text, const FramePtr& f);

// Compiles (cached) and evaluates a macro's text. A text that does not
// compile raises the syntax error (generic code 7).
Value eval_macro(std::string_view text);
// Assigns through a macro's text, which must compile to something that can
// stand left of :=.
Value assign_macro(std::string_view text, const AssignSpec& spec);
// The compiled unit of a macro's text, or the syntax error raised.
UnitPtr macro_unit(std::string_view text, bool early_macros = true);

}  // namespace xb::expr
