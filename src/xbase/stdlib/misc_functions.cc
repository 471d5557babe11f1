// VALTYPE, EMPTY, IIF, GETENV and TRANSFORM.
#include <cstdlib>
#include <string>

#include "xbase/stdlib/support.h"
#include "xbase/stdlib/transform.h"

namespace xb::stdlib {

namespace {

Value valtype(Args& a) { return Value(std::string(1, a[0].type_letter())); }

Value empty(Args& a) { return Value(is_empty(a[0])); }

// IIF as a routine (the compiler evaluates only the chosen branch; called
// by name, both arrive evaluated).
Value iif(Args& a) {
  if (!a[0].is_logical()) return arg_error("IIF", subcode::kIif, a);
  return a[0].logical() ? a[1] : a[2];
}

// GETENV(name, default): the variable's value, else the default ("" when
// none is given).
Value getenv_fn(Args& a) {
  const std::string fallback = a.str(1);
  if (!a[0].is_string() || a[0].str().empty()) return Value(fallback);
  const char* v = std::getenv(a[0].str().c_str());
  return Value(v ? std::string(v) : fallback);
}

Value transform_fn(Args& a) {
  const Value& v = a[0];
  const bool shown = v.is_string() || v.is_number() || v.is_date() || v.is_logical();
  if (!shown || !(a[1].is_nil() || a[1].is_string())) return arg_error("TRANSFORM", subcode::kTransform, a);
  return Value(transform(v, a.str(1)));
}

}  // namespace

void register_misc_functions(Registry& r) {
  const Purity pure = Purity::Pure;
  r.add("VALTYPE", valtype, pure);
  r.add("EMPTY", empty, pure);
  r.add("IIF", iif, pure);
  r.add("GETENV", getenv_fn, pure);
  r.add("TRANSFORM", transform_fn, pure);
}

}  // namespace xb::stdlib
