// The registry of routines callable by name from stored expressions.
//
// Every routine has the classic calling convention: missing arguments are
// NIL, extra ones are ignored, and an argument passed with @ arrives as a
// reference that the routine may assign through Args::set. Functions are found
// by name (case-insensitive) when called, so text compiled before a routine
// is registered still runs. A routine is marked pure when evaluating it has no
// effect beyond its result; TYPE() evaluates only pure routines.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xbase/names.h"
#include "xbase/value.h"

namespace xb {

// The arguments of one call.
class Args {
 public:
  explicit Args(std::span<const Value> values) : values_(values) {}

  // PCOUNT: how many arguments the caller wrote.
  std::size_t count() const { return values_.size(); }
  // Argument i (0-based), a reference followed to its target; NIL when absent.
  const Value& operator[](std::size_t i) const;
  // Argument i as passed (a reference stays a reference).
  const Value& raw(std::size_t i) const;
  bool is_ref(std::size_t i) const { return raw(i).is_ref(); }
  // Assigns through argument i when it was passed by reference; else nothing.
  void set(std::size_t i, Value v) const;

  // Typed reads with a fallback for an absent or differently typed argument.
  bool has(std::size_t i) const { return !(*this)[i].is_nil(); }
  std::string str(std::size_t i, std::string_view fallback = {}) const;
  double num(std::size_t i, double fallback = 0) const;
  long long integer(std::size_t i, long long fallback = 0) const;
  bool logical(std::size_t i, bool fallback = false) const;

  std::span<const Value> values() const { return values_; }

 private:
  std::span<const Value> values_;
};

using NativeFn = std::function<Value(Args&)>;

enum class Purity { Impure, Pure };

struct Function {
  std::string name;
  NativeFn fn;
  bool pure = false;
};

class Registry {
 public:
  // Adds or replaces a routine. Names are case-insensitive.
  void add(std::string_view name, NativeFn fn, Purity purity = Purity::Impure);
  // The routine of that name, or nullptr. The pointer stays valid until the
  // same name is added again or the registry ends.
  const Function* find(std::string_view name) const;
  // Changes whenever a routine is added, so callers may cache look-ups.
  std::uint64_t generation() const { return generation_; }
  std::size_t size() const { return functions_.size(); }
  // Every routine, in no particular order.
  std::vector<const Function*> all() const;

 private:
  std::unordered_map<std::string, std::unique_ptr<Function>, NameHash, NameEqual> functions_;
  std::uint64_t generation_ = 0;
};

// Calls a registered routine of the running runtime by name. An unknown name
// raises the "undefined function" error (generic code 12).
Value call(std::string_view name, std::span<const Value> args);
inline Value call(std::string_view name, std::initializer_list<Value> args) {
  return call(name, std::span<const Value>(args.begin(), args.size()));
}

}  // namespace xb
