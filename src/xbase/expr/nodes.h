// The Code nodes the code generator puts together, one factory per kind of
// node. The nodes themselves are private to the files that evaluate them:
//   eval_data.cc       constants, arrays, lists, subscripts, messages, IIF
//   eval_names.cc      parameters, fields, variables, aliases, @references
//   eval_operators.cc  arithmetic, comparison, logic, assignments
//   eval_calls.cc      routines called by name
//   macro.cc           & macros
//   block.cc           block literals
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xbase/expr/code.h"

namespace xb::expr {

// A macro's text as compiled: literal pieces and the names whose text is
// put in their place at run time (a block parameter, or a field/variable).
struct MacroPart {
  std::string literal;
  bool variable = false;
  std::string name;  // upper case
  int depth = -1;    // a parameter: frames up from the current one
  int index = -1;    //              and its slot
};
using MacroText = std::vector<MacroPart>;

// Where an aliased name's work area comes from: a static alias (empty: the
// current area), a macro's text, or an expression's value.
struct AliasSource {
  std::string name;
  MacroText macro;
  CodePtr expr;
};

// Data.
CodePtr make_constant(Value v);
CodePtr make_array_literal(std::vector<CodePtr> items);
CodePtr make_list(std::vector<CodePtr> items);
CodePtr make_index(CodePtr object, CodePtr index);
// obj:message(args) and obj:slot alike; obj:slot := v sends "_SLOT".
CodePtr make_send(CodePtr object, std::string message, std::vector<CodePtr> args);
CodePtr make_iif(CodePtr condition, CodePtr then_code, CodePtr else_code);
CodePtr make_pcount();

// Names.
CodePtr make_parameter(int depth, int index);
CodePtr make_name(std::string name);
CodePtr make_memvar(std::string name);
CodePtr make_field(AliasSource alias, std::string name);
CodePtr make_aliased(AliasSource alias, CodePtr expr);
CodePtr make_reference(CodePtr target);

// Operators.
CodePtr make_binary(std::vector<CodePtr> operands, std::vector<BinOp> ops);
CodePtr make_and(std::vector<CodePtr> operands);
CodePtr make_or(std::vector<CodePtr> operands);
CodePtr make_not(CodePtr operand);
CodePtr make_negate(CodePtr operand);
CodePtr make_positive(CodePtr operand);
CodePtr make_assign(CodePtr target, AssignKind kind, BinOp op, bool post, CodePtr rhs);

// Calls.
CodePtr make_call(std::string name, std::vector<CodePtr> args);
CodePtr make_macro_call(MacroText name, std::vector<CodePtr> args);

// Macros.
CodePtr make_macro(MacroText text);
CodePtr make_macro_expr(CodePtr text);

// Block literals: one with its body compiled, or one whose macro variables
// are put in place each time it is created (then its text is compiled).
CodePtr make_block_literal(std::shared_ptr<const BlockBody> body);
CodePtr make_early_block(std::string text, std::vector<EarlyMacro> early);

}  // namespace xb::expr
