// The operators of the classic language on values, with its number
// decimals, its string and date arithmetic and its errors.
//
// Numbers: + and - keep the larger decimals of their operands, * adds them,
// / and ** give SET DECIMALS; free decimals count as shown (0 when whole,
// else SET DECIMALS). A wrong operand raises the classic argument error
// (BASE/1081 for +, ...), a zero divisor BASE/1340 (/) or 1341 (%); all of
// them let the error block substitute the result.
#pragma once

#include <string_view>

#include "xbase/expr/ast.h"
#include "xbase/value.h"

namespace xb::expr {

// acc := acc op rhs (in place, so long concatenations do not copy).
void apply_binary(BinOp op, Value& acc, const Value& rhs);
inline Value binary(BinOp op, Value a, const Value& b) {
  apply_binary(op, a, b);
  return a;
}

Value negate(const Value& v);
Value positive(const Value& v);
Value logical_not(const Value& v);
// The truth of an operand of .AND., .OR. or IIF; anything but a logical
// raises the argument error `sub_code`, and the substitute decides.
bool truth(const Value& v, int sub_code, std::string_view op);
// ++ / --: a number or a date one up or down.
Value step(const Value& v, bool inc);

// The operator as the error messages write it.
std::string_view op_text(BinOp op);

// Raises the substitutable argument error BASE/sub_code of an operator, with
// the operands as the error's arguments; returns the substitute.
Value argument_error(int sub_code, std::string_view op, std::initializer_list<Value> operands);

}  // namespace xb::expr
