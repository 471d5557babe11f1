// The number routines: STR and friends, ROUND, INT, ABS, MOD, MAX, MIN and
// the mathematical functions.
#include <algorithm>
#include <cmath>

#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/stdlib/support.h"

namespace xb::stdlib {

namespace {

// STR(n, width, decimals). A width below 1 counts as absent.
Value str(Args& a) {
  if (!a[0].is_number()) return arg_error("STR", subcode::kStr, a);
  const long long width = a[1].is_number() ? int_arg(a, 1, -1) : -1;
  const long long decimals = a[2].is_number() ? std::max(0LL, int_arg(a, 2, 0)) : -1;
  if (too_long(double(width))) return overflow_error("STR", a);
  return Value(str_number(a[0].number(), width < 1 ? -1 : static_cast<int>(width),
                          static_cast<int>(std::min(decimals, 99LL))));
}

// STRZERO: STR with the leading blanks as zeros and the sign first.
Value strzero(Args& a) {
  if (!a[0].is_number()) return arg_error("STRZERO", subcode::kStrzero, a);
  Value s = str(a);
  if (!s.is_string()) return s;
  std::string& text = s.str_mut();
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') text[i++] = '0';
  if (i < text.size() && text[i] == '-' && i > 0) {
    text[0] = '-';
    text[i] = '0';
  }
  return s;
}

Value val_fn(Args& a) {
  if (!a[0].is_string()) return arg_error("VAL", subcode::kVal, a);
  return val(a[0].str());
}

Value round_fn(Args& a) {
  if (!a[0].is_number() || !a[1].is_number()) return arg_error("ROUND", subcode::kRound, a);
  return round_number(a[0].num(), static_cast<int>(int_arg(a, 1, 0)));
}

Value int_fn(Args& a) {
  if (!a[0].is_number()) return arg_error("INT", subcode::kInt, a);
  const double v = std::trunc(a[0].num());
  return Value::number(v == 0 ? 0 : v, 0);
}

Value abs_fn(Args& a) {
  if (!a[0].is_number()) return arg_error("ABS", subcode::kAbs, a);
  Number n = a[0].number();
  n.value = std::fabs(n.value);
  return Value(n);
}

int wider_decimals(const Number& x, const Number& y) { return std::max<int>(x.decimals, y.decimals); }

// MOD(a, b): the remainder with the divisor's sign (MOD(-1, 3) is 2), as the
// classic function has it; a zero divisor goes to the error block.
Value mod(Args& a) {
  if (!a[0].is_number() || !a[1].is_number()) return arg_error("MOD", subcode::kMod, a);
  const double x = a[0].num();
  const double y = a[1].num();
  if (y == 0) {
    Error e = Error::generic(ErrorCode::ZeroDiv, "BASE", subcode::kZeroDiv, "Zero divisor");
    e.operation = "MOD";
    e.args = make_array({a[0], a[1]});
    return raise_value(std::move(e));
  }
  double r = std::fmod(x, y);
  if (r != 0 && ((r < 0) != (y < 0))) r += y;
  return Value(Number{r, 0, static_cast<std::int8_t>(wider_decimals(a[0].number(), a[1].number()))});
}

// MAX/MIN of two numbers, dates or logicals; the first wins a tie.
Value extreme(Args& a, bool want_max, std::string_view name, int code) {
  const Value& x = a[0];
  const Value& y = a[1];
  if (x.type() != y.type() || !(x.is_number() || x.is_date() || x.is_logical())) return arg_error(name, code, a);
  const int c = compare(x, y, true);
  return want_max ? (c >= 0 ? x : y) : (c <= 0 ? x : y);
}

int set_decimals() { return rt().settings.decimals; }

Value sqrt_fn(Args& a) {
  if (!a[0].is_number()) return arg_error("SQRT", subcode::kSqrt, a);
  const double v = a[0].num();
  return Value::number(v > 0 ? std::sqrt(v) : 0, set_decimals());
}

// LOG of zero or a negative number is minus infinity, shown as asterisks.
Value log_fn(Args& a) {
  if (!a[0].is_number()) return arg_error("LOG", subcode::kLog, a);
  const double v = a[0].num();
  return Value::number(v > 0 ? std::log(v) : -HUGE_VAL, set_decimals());
}

Value exp_fn(Args& a) {
  if (!a[0].is_number()) return arg_error("EXP", subcode::kExp, a);
  return Value::number(std::exp(a[0].num()), set_decimals());
}

}  // namespace

void register_number_functions(Registry& r) {
  const Purity pure = Purity::Pure;
  r.add("STR", str, pure);
  r.add("STRZERO", strzero, pure);
  r.add("VAL", val_fn, pure);
  r.add("ROUND", round_fn, pure);
  r.add("INT", int_fn, pure);
  r.add("ABS", abs_fn, pure);
  r.add("MOD", mod, pure);
  r.add("MAX", [](Args& a) { return extreme(a, true, "MAX", subcode::kMax); }, pure);
  r.add("MIN", [](Args& a) { return extreme(a, false, "MIN", subcode::kMin); }, pure);
  r.add("SQRT", sqrt_fn, pure);
  r.add("LOG", log_fn, pure);
  r.add("EXP", exp_fn, pure);
}

}  // namespace xb::stdlib
