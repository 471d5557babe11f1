/*
 * Gives native routines access to their arguments and finds those routines by name. call() looks
 * the name up in the running runtime's registry, wraps the caller's values in Args and runs the
 * routine. Args is only a view, so the values must outlive the call.
 */
#include "xbase/registry.h"

#include <cmath>

#include "xbase/runtime.h"

namespace xb {

const Value& Args::operator[](std::size_t i) const {
  // A static NIL lets an absent argument be returned by reference.
  static const Value nil;
  return i < values_.size() ? values_[i].deref() : nil;
}

const Value& Args::raw(std::size_t i) const {
  static const Value nil;
  return i < values_.size() ? values_[i] : nil;
}

void Args::set(std::size_t i, Value v) const {
  if (i < values_.size() && values_[i].is_ref()) values_[i].ref()->set(std::move(v));
}

// Nothing is converted: a number where a string is expected gives the fallback.
std::string Args::str(std::size_t i, std::string_view fallback) const {
  const Value& v = (*this)[i];
  return v.is_string() ? v.str() : std::string(fallback);
}

double Args::num(std::size_t i, double fallback) const {
  const Value& v = (*this)[i];
  return v.is_number() ? v.num() : fallback;
}

long long Args::integer(std::size_t i, long long fallback) const { return (*this)[i].int_or(fallback); }

bool Args::logical(std::size_t i, bool fallback) const {
  const Value& v = (*this)[i];
  return v.is_logical() ? v.logical() : fallback;
}

void Registry::add(std::string_view name, NativeFn fn, Purity purity) {
  auto f = std::make_unique<Function>(Function{upper_name(name), std::move(fn), purity == Purity::Pure});
  // Replacing a routine destroys the old Function, so pointers from find() to it dangle; the
  // generation change tells callers to look up again.
  functions_[upper_name(name)] = std::move(f);
  ++generation_;
}

const Function* Registry::find(std::string_view name) const {
  auto it = functions_.find(name);
  return it == functions_.end() ? nullptr : it->second.get();
}

std::vector<const Function*> Registry::all() const {
  std::vector<const Function*> out;
  out.reserve(functions_.size());
  for (const auto& [name, f] : functions_) out.push_back(f.get());
  return out;
}

Value call(std::string_view name, std::span<const Value> args) {
  const Function* f = rt().registry->find(name);
  if (!f) {
    Error e = Error::generic(ErrorCode::NoFunc, "BASE", 1001, "Undefined function");
    e.operation = upper_name(name);
    // Does not return, so `f` is not null below.
    raise_fatal(std::move(e));
  }
  Args a(args);
  return f->fn(a);
}

}  // namespace xb
