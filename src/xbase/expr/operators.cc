/*
 * Computes the operators on run-time values. apply_binary follows a reference on the right, then
 * dispatches by operator to a helper that takes the left operand from acc and leaves the result
 * there, so a chain can feed one step into the next. Operands of the wrong type raise an error
 * whose substitute becomes the result. The runtime settings supply the default decimals and the
 * exact flag for comparisons, and the expression state supplies the string limit.
 */
#include "xbase/expr/operators.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "xbase/error.h"
#include "xbase/expr/limits.h"
#include "xbase/expr/state.h"
#include "xbase/runtime.h"

namespace xb::expr {

namespace {

// The decimals a number counts with: its own, or as shown when free.
int decimals_of(const Number& n) {
  // Negative decimals mean the number is free: a whole value then counts as 0 decimals, any other
  // as the current setting.
  if (n.decimals >= 0) return n.decimals;
  return std::floor(n.value) == n.value ? 0 : rt().settings.decimals;
}

Value number(double v, int decimals) {
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  // Negative zero compares equal to 0 and is replaced by plain 0, so 0 * -5 carries no sign.
  // Decimals are clamped first so that they fit the narrow field.
  return Value(Number{v == 0 ? 0.0 : v, 0, static_cast<std::int8_t>(decimals)});
}

// The last day a date may be: 31 December 9999.
std::int32_t last_day() { return Date::from_ymd(9999, 12, 31).day; }

// A date moved by a number of days. The empty date stays empty; a day
// outside the calendar gives the empty date.
Value move_date(Date d, double days) {
  if (d.empty() || !std::isfinite(days)) return Value(Date{});
  // Fractions of a day are cut toward zero: 1.9 moves one day forward, -1.9 one day back. The
  // range is tested while still a double, because casting a value that does not fit an int32 is
  // undefined.
  const double day = static_cast<double>(d.day) + std::trunc(days);
  if (day < 1 || day > last_day()) return Value(Date{});
  return Value(Date{static_cast<std::int32_t>(day)});
}

// A string the operators would build beyond the limit raises the string
// overflow error; the substitute becomes the result.
bool string_too_long(std::size_t length, std::string_view op, const Value& a, const Value& b, Value& result) {
  constexpr std::size_t kAlwaysFine = 1u << 20;
  // Lengths up to 1 MiB pass without consulting the state, so a max_string set lower than that
  // only takes effect beyond 1 MiB.
  if (length <= kAlwaysFine || length <= expr_state().limits.max_string) return false;
  Error e = Error::generic(ErrorCode::StrOverflow, "BASE", 1209, "String overflow");
  e.operation = std::string(op);
  e.args = make_array({a, b});
  result = raise_value(std::move(e));
  return true;
}

Value zero_divisor(int sub_code, std::string_view op, const Value& a, const Value& b) {
  Error e = Error::generic(ErrorCode::ZeroDiv, "BASE", sub_code, "Zero divisor");
  e.operation = std::string(op);
  e.args = make_array({a, b});
  return raise_value(std::move(e));
}

// Serves arithmetic and relation; add, subtract and contained pass their codes as literals, so a
// changed code has to be changed there too.
int sub_code_of(BinOp op) {
  switch (op) {
    case BinOp::Add: return 1081;
    case BinOp::Sub: return 1082;
    case BinOp::Mul: return 1083;
    case BinOp::Div: return 1084;
    case BinOp::Mod: return 1085;
    case BinOp::Pow: return 1088;
    case BinOp::Exact: return 1070;
    case BinOp::Equal: return 1071;
    case BinOp::NotEqual: return 1072;
    case BinOp::Less: return 1073;
    case BinOp::LessEqual: return 1074;
    case BinOp::Greater: return 1075;
    case BinOp::GreaterEqual: return 1076;
    case BinOp::In: return 1109;
  }
  return 0;
}

void add(Value& acc, const Value& b) {
  const Value& a = acc.deref();
  if (a.is_number() && b.is_number()) {
    // The sum keeps the larger number of decimals: 1.5 + 2.25 is 3.75 with 2.
    acc = number(a.num() + b.num(), std::max(decimals_of(a.number()), decimals_of(b.number())));
  } else if (a.is_string() && b.is_string()) {
    Value result;
    if (string_too_long(a.str().size() + b.str().size(), "+", a, b, result)) {
      acc = std::move(result);
    } else if (acc.is_string()) {
      // Appending in place spares copying the left side at each step of a chain. It is done only
      // when acc itself holds the string; if acc is a reference, the other branch builds a new
      // value, leaving the variable it refers to unchanged.
      acc.append(b.str());
    } else {
      acc = Value(a.str() + b.str());
    }
  } else if (a.is_date() && b.is_number()) {
    acc = move_date(a.date(), b.num());
  } else if (a.is_number() && b.is_date()) {
    acc = move_date(b.date(), a.num());
  } else {
    acc = argument_error(1081, "+", {a, b});
  }
}

void subtract(Value& acc, const Value& b) {
  const Value& a = acc.deref();
  if (a.is_number() && b.is_number()) {
    acc = number(a.num() - b.num(), std::max(decimals_of(a.number()), decimals_of(b.number())));
  } else if (a.is_string() && b.is_string()) {
    // The left side's trailing blanks move to the end of the result.
    const std::string& s = a.str();
    // "ab  " - "cd" keeps 2 characters, adds "cd" and then the 2 blanks, giving "abcd  ". The
    // length is always the sum of both, which is why the limit can be checked before building.
    std::size_t kept = s.size();
    while (kept > 0 && s[kept - 1] == ' ') --kept;
    Value result;
    if (string_too_long(s.size() + b.str().size(), "-", a, b, result)) {
      acc = std::move(result);
      return;
    }
    std::string out;
    out.reserve(s.size() + b.str().size());
    out.append(s, 0, kept).append(b.str()).append(s.size() - kept, ' ');
    acc = Value(std::move(out));
  } else if (a.is_date() && b.is_date()) {
    // Two dates give the days between them. A number minus a date has no branch and ends in the
    // argument error.
    acc = number(static_cast<double>(a.date().day) - static_cast<double>(b.date().day), 0);
  } else if (a.is_date() && b.is_number()) {
    acc = move_date(a.date(), -b.num());
  } else {
    acc = argument_error(1082, "-", {a, b});
  }
}

void arithmetic(BinOp op, Value& acc, const Value& b) {
  const Value& a = acc.deref();
  if (!a.is_number() || !b.is_number()) {
    acc = argument_error(sub_code_of(op), op_text(op), {a, b});
    return;
  }
  const double x = a.num();
  const double y = b.num();
  switch (op) {
    // Decimals add up: 1.25 * 0.5 is 0.625 with 3. number caps the sum at kMaxDecimals.
    case BinOp::Mul: acc = number(x * y, decimals_of(a.number()) + decimals_of(b.number())); return;
    case BinOp::Div:
      acc = y == 0 ? zero_divisor(1340, "/", a, b) : number(x / y, rt().settings.decimals);
      return;
    case BinOp::Mod: {
      if (y == 0) {
        acc = zero_divisor(1341, "%", a, b);
        return;
      }
      const bool whole = decimals_of(a.number()) == 0 && decimals_of(b.number()) == 0;
      // fmod takes the sign of the left operand, so -7 % 3 is -1. The result has no decimals only
      // when both operands have none.
      acc = number(std::fmod(x, y), whole ? 0 : rt().settings.decimals);
      return;
    }
    case BinOp::Pow: acc = number(std::pow(x, y), rt().settings.decimals); return;
    default: return;
  }
}

// = == != < <= > >= : the classic rules of which types compare.
void relation(BinOp op, Value& acc, const Value& bv) {
  const Value& a = acc.deref();
  const Value& b = bv.deref();
  const bool exact = rt().settings.exact;
  const bool equality = op == BinOp::Equal || op == BinOp::Exact || op == BinOp::NotEqual;
  bool ok = a.type() == b.type();
  // NIL may be tested for equality against any type, so NIL = 5 is allowed while 5 = "5" raises
  // error 1071.
  if (equality && (a.is_nil() || b.is_nil())) ok = true;
  if (ok && !equality) {
    // Ordering needs more than equal types: NIL < NIL or two arrays end in the argument error.
    ok = a.is_number() || a.is_string() || a.is_date() || a.is_logical();
  }
  if (!ok) {
    acc = argument_error(sub_code_of(op), op_text(op), {a, b});
    return;
  }
  bool result = false;
  switch (op) {
    case BinOp::Equal: result = equal(a, b, exact); break;
    // "==" ignores the exact setting, unlike the other relations.
    case BinOp::Exact: result = exactly_equal(a, b); break;
    case BinOp::NotEqual: result = !equal(a, b, exact); break;
    case BinOp::Less: result = compare(a, b, exact) < 0; break;
    case BinOp::LessEqual: result = compare(a, b, exact) <= 0; break;
    case BinOp::Greater: result = compare(a, b, exact) > 0; break;
    case BinOp::GreaterEqual: result = compare(a, b, exact) >= 0; break;
    default: break;
  }
  acc = Value(result);
}

void contained(Value& acc, const Value& bv) {
  const Value& a = acc.deref();
  const Value& b = bv.deref();
  if (!a.is_string() || !b.is_string()) {
    acc = argument_error(1109, "$", {a, b});
    return;
  }
  // The empty string is contained in nothing; find alone would report it at position 0.
  acc = Value(!a.str().empty() && b.str().find(a.str()) != std::string::npos);
}

}  // namespace

std::string_view op_text(BinOp op) {
  switch (op) {
    case BinOp::Add: return "+";
    case BinOp::Sub: return "-";
    case BinOp::Mul: return "*";
    case BinOp::Div: return "/";
    case BinOp::Mod: return "%";
    case BinOp::Pow: return "^";
    case BinOp::Equal: return "=";
    case BinOp::Exact: return "==";
    case BinOp::NotEqual: return "<>";
    case BinOp::Less: return "<";
    case BinOp::LessEqual: return "<=";
    case BinOp::Greater: return ">";
    case BinOp::GreaterEqual: return ">=";
    case BinOp::In: return "$";
  }
  return "?";
}

// The value returned is what raise_value gives back, and callers use it as the operator's result,
// so it need not have the type the operator normally yields.
Value argument_error(int sub_code, std::string_view op, std::initializer_list<Value> operands) {
  Error e = Error::generic(ErrorCode::Arg, "BASE", sub_code, "Argument error");
  e.operation = std::string(op);
  e.args = make_array(std::vector<Value>(operands));
  return raise_value(std::move(e));
}

void apply_binary(BinOp op, Value& acc, const Value& rhs) {
  const Value& b = rhs.deref();
  switch (op) {
    case BinOp::Add: add(acc, b); return;
    case BinOp::Sub: subtract(acc, b); return;
    case BinOp::Mul:
    case BinOp::Div:
    case BinOp::Mod:
    case BinOp::Pow: arithmetic(op, acc, b); return;
    case BinOp::In: contained(acc, b); return;
    // The six comparisons arrive here. An operator added to BinOp without its own case would land
    // here too.
    default: relation(op, acc, b); return;
  }
}

Value negate(const Value& vv) {
  const Value& v = vv.deref();
  if (!v.is_number()) return argument_error(1080, "-", {v});
  // Working on a copy of the Number carries its decimals over to the result. Zero is kept free of
  // a minus sign.
  Number n = v.number();
  n.value = n.value == 0 ? 0.0 : -n.value;
  return Value(n);
}

Value positive(const Value& vv) {
  const Value& v = vv.deref();
  if (!v.is_number()) return argument_error(1081, "+", {v});
  // Unary plus only checks the type; the number comes back as it was.
  return v;
}

Value logical_not(const Value& vv) {
  const Value& v = vv.deref();
  if (!v.is_logical()) return argument_error(1077, ".NOT.", {v});
  return Value(!v.logical());
}

bool truth(const Value& vv, int sub_code, std::string_view op) {
  const Value& v = vv.deref();
  if (v.is_logical()) return v.logical();
  // A logical substitute from the error handler decides; otherwise the operand counts as false.
  return argument_error(sub_code, op, {v}).deref().logical_or(false);
}

Value step(const Value& vv, bool inc) {
  const Value& v = vv.deref();
  if (v.is_number()) {
    Number n = v.number();
    n.value += inc ? 1 : -1;
    if (n.value == 0) n.value = 0;
    // The stored width is dropped because the new value may need a different one, as when 9
    // becomes 10.
    n.width = 0;
    return Value(n);
  }
  // Dates step by one day under move_date's rules: an empty date stays empty, and a step past
  // either end of the calendar gives the empty date.
  if (v.is_date()) return move_date(v.date(), inc ? 1 : -1);
  return argument_error(inc ? 1086 : 1087, inc ? "++" : "--", {v});
}

}  // namespace xb::expr
