/*
 * Raises the errors that library routines report about their arguments, turns numeric arguments
 * into bounded integers and ranges, and copies nested containers. The three error functions differ
 * in code, subcode and text but share one helper, which hands back whatever raise_value returns.
 * range_of reads both of its arguments through int_arg and relies on the limit applied there.
 * deep_clone gives one map to the recursive clone_into, which looks up in it what this call has
 * already copied.
 */
#include "xbase/stdlib/support.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"

namespace xb::stdlib {

namespace {

Value raise_with_args(ErrorCode code, std::string_view function, int sub_code, std::string description,
                      const Args& args) {
  Error e = Error::generic(code, "BASE", sub_code, std::move(description));
  e.operation = std::string(function);
  std::vector<Value> values;
  values.reserve(args.count());
  for (std::size_t i = 0; i < args.count(); ++i) values.push_back(args[i]);
  e.args = make_array(std::move(values));
  return raise_value(std::move(e));
}

}  // namespace

Value arg_error(std::string_view function, int sub_code, const Args& args) {
  return raise_with_args(ErrorCode::Arg, function, sub_code, "Argument error", args);
}

Value bound_error(std::string_view function, int sub_code, const Args& args) {
  return raise_with_args(ErrorCode::Bound, function, sub_code, "Bound error", args);
}

Value overflow_error(std::string_view function, const Args& args) {
  return raise_with_args(ErrorCode::StrOverflow, function, subcode::kStringOverflow, "String overflow", args);
}

long long int_arg(const Args& args, std::size_t i, long long fallback) {
  const Value& v = args[i];
  if (!v.is_number() || std::isnan(v.num())) return fallback;
  // The clamp comes before the cast because converting a double outside the range of long long is
  // undefined. Infinities end at the limits, and NaN has already left with the fallback.
  return static_cast<long long>(std::clamp(std::trunc(v.num()), -1e15, 1e15));
}

void range_of(const Args& a, std::size_t i, std::size_t size, std::size_t& first, std::size_t& last) {
  const long long n = static_cast<long long>(size);
  // A start below 1 counts as 1. With size 5, start 2 and count 3 give first 1 and last 4, while
  // start 9 gives 5 and 5, an empty range.
  const long long start = std::max(1LL, int_arg(a, i, 1));
  const long long count = int_arg(a, i + 1, n);
  first = static_cast<std::size_t>(std::min(start - 1, n));
  const long long end = count <= 0 ? static_cast<long long>(first) : std::min(start - 1 + count, n);
  last = static_cast<std::size_t>(std::max(end, static_cast<long long>(first)));
}

std::string pad_text(const Value& v) {
  switch (v.type()) {
    case Type::String: return v.str();
    case Type::Number: return number_text(v.number());
    case Type::Date: return dtoc(v.date());
    default: return {};
  }
}

namespace {

Value clone_into(const Value& v, std::unordered_map<const Shared*, Value>& done) {
  if (v.is_array()) {
    const Array& from = v.arr();
    if (auto it = done.find(&from); it != done.end()) return it->second;
    ArrayPtr copy = make_array();
    // The copy is recorded before its items are visited, so an array that holds itself finds this
    // entry instead of recursing forever, and two references to one array become two references to
    // one copy.
    done.emplace(&from, Value(copy));
    copy->items.reserve(from.items.size());
    for (const Value& item : from.items) copy->items.push_back(clone_into(item, done));
    return Value(copy);
  }
  if (v.is_hash()) {
    const Hash& from = v.hsh();
    if (auto it = done.find(&from); it != done.end()) return it->second;
    HashPtr copy = make_hash();
    done.emplace(&from, Value(copy));
    copy->case_match = from.case_match;
    copy->auto_add = from.auto_add;
    copy->default_value = from.default_value;
    copy->entries.reserve(from.entries.size());
    for (const Hash::Entry& e : from.entries) copy->entries.push_back({e.key, clone_into(e.value, done)});
    return Value(copy);
  }
  return v;
}

}  // namespace

Value deep_clone(const Value& v) {
  std::unordered_map<const Shared*, Value> done;
  return clone_into(v.deref(), done);
}

}  // namespace xb::stdlib
