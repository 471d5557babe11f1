// The array routines. Arrays are shared by reference: the routines that
// change one change it for every holder. Positions are 1-based; a block
// called on the elements may change the array, so every step checks the
// bounds again.
#include <algorithm>
#include <vector>

#include "xbase/runtime.h"
#include "xbase/stdlib/support.h"

namespace xb::stdlib {

namespace {

using Items = std::vector<Value>;

bool elements_ok(double n) { return n <= static_cast<double>(kMaxElements); }

Value make_dimensions(const std::vector<long long>& dims, std::size_t level) {
  ArrayPtr a = make_array(static_cast<std::size_t>(dims[level]));
  if (level + 1 < dims.size()) {
    for (Value& item : a->items) item = make_dimensions(dims, level + 1);
  }
  return Value(a);
}

// ARRAY(n1, n2, ...): nested arrays of NIL.
Value array_fn(Args& a) {
  if (a.count() == 0) return Value();
  std::vector<long long> dims;
  double total = 1;
  double product = 1;
  for (std::size_t i = 0; i < a.count(); ++i) {
    if (!a[i].is_number()) return arg_error("ARRAY", subcode::kArray, a);
    const long long n = int_arg(a, i, 0);
    if (n < 0) return bound_error("ARRAY", subcode::kArrayBound, a);
    product *= static_cast<double>(n);
    total += product;
    dims.push_back(n);
  }
  if (!elements_ok(total)) return bound_error("ARRAY", subcode::kArrayBound, a);
  return make_dimensions(dims, 0);
}

Value aadd(Args& a) {
  if (!a[0].is_array()) return arg_error("AADD", subcode::kArray, a);
  Items& items = a[0].arr().items;
  if (!elements_ok(static_cast<double>(items.size()) + 1)) return bound_error("AADD", subcode::kArrayBound, a);
  items.push_back(a[1]);
  return a[1];
}

Value asize(Args& a) {
  if (!a[0].is_array() || !a[1].is_number()) return arg_error("ASIZE", subcode::kArray, a);
  const long long n = std::max(0LL, int_arg(a, 1, 0));
  if (!elements_ok(static_cast<double>(n))) return bound_error("ASIZE", subcode::kArrayBound, a);
  a[0].arr().items.resize(static_cast<std::size_t>(n));
  return a[0];
}

// AINS(array, pos[, value]): the elements from pos move up one place, the
// last one drops off, pos receives the value (NIL by default).
Value ains(Args& a) {
  if (!a[0].is_array()) return arg_error("AINS", subcode::kArray, a);
  Items& items = a[0].arr().items;
  const long long pos = int_arg(a, 1, 0);
  if (pos >= 1 && pos <= static_cast<long long>(items.size())) {
    const auto at = items.begin() + (pos - 1);
    std::move_backward(at, items.end() - 1, items.end());
    *at = a[2];
  }
  return a[0];
}

// ADEL(array, pos): the elements after pos move down one place, the last
// becomes NIL; the size stays.
Value adel(Args& a) {
  if (!a[0].is_array()) return arg_error("ADEL", subcode::kArray, a);
  Items& items = a[0].arr().items;
  const long long pos = int_arg(a, 1, 0);
  if (pos >= 1 && pos <= static_cast<long long>(items.size())) {
    std::move(items.begin() + pos, items.end(), items.begin() + (pos - 1));
    items.back() = Value();
  }
  return a[0];
}

bool block_says_yes(const Value& block, std::initializer_list<Value> args) {
  const Value r = eval(block, args);
  return r.is_logical() && r.logical();
}

// ASCAN(array, value | block, start, count): the first position whose
// element equals the value (the `=` rule, SET EXACT for texts) or for which
// the block answers true; 0 when none.
Value ascan(Args& a) {
  if (!a[0].is_array()) return Value(0);
  const ArrayPtr arr = a[0].array();
  const Value what = a[1];
  std::size_t first = 0, last = 0;
  range_of(a, 2, arr->size(), first, last);
  const bool exact = rt().settings.exact;
  for (std::size_t i = first; i < last && i < arr->size(); ++i) {
    const Value item = arr->items[i];
    const bool hit = what.is_block() ? block_says_yes(what, {item, Value(i + 1)})
                                     : item.type() == what.type() && equal(item, what, exact);
    if (hit) return Value(i + 1);
  }
  return Value(0);
}

// The default ASORT order, a total one: by type, then by value; texts byte
// by byte, a shorter text first when it is a prefix of the longer.
bool default_less(const Value& x, const Value& y) {
  if (x.type() != y.type()) return x.type() < y.type();
  switch (x.type()) {
    case Type::Logical: return !x.logical() && y.logical();
    case Type::Number: return x.num() < y.num();
    case Type::Date: return x.date() < y.date();
    case Type::String: return x.str() < y.str();
    default: return false;
  }
}

// A stable merge sort that stays within bounds whatever the comparison
// answers (a block may be inconsistent).
template <class Less>
void merge_sort(Items& v, Less less) {
  Items buffer(v.size());
  for (std::size_t width = 1; width < v.size(); width *= 2) {
    for (std::size_t lo = 0; lo < v.size(); lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, v.size());
      const std::size_t hi = std::min(lo + 2 * width, v.size());
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buffer[k++] = less(v[j], v[i]) ? v[j++] : v[i++];
      while (i < mid) buffer[k++] = v[i++];
      while (j < hi) buffer[k++] = v[j++];
    }
    v.swap(buffer);
  }
}

// ASORT(array, start, count, block): sorts the range in place; the block
// answers whether its first argument goes before its second.
Value asort(Args& a) {
  if (!a[0].is_array()) return Value();
  const ArrayPtr arr = a[0].array();
  std::size_t first = 0, last = 0;
  range_of(a, 1, arr->size(), first, last);
  Items part(arr->items.begin() + static_cast<long>(first), arr->items.begin() + static_cast<long>(last));
  const Value block = a[3];
  if (block.is_block()) {
    merge_sort(part, [&](const Value& x, const Value& y) { return block_says_yes(block, {x, y}); });
  } else {
    merge_sort(part, default_less);
  }
  // The block may have resized the array meanwhile.
  for (std::size_t i = 0; i < part.size() && first + i < arr->size(); ++i) arr->items[first + i] = std::move(part[i]);
  return a[0];
}

// AEVAL(array, block, start, count): calls the block with each element and
// its position.
Value aeval(Args& a) {
  if (!a[0].is_array() || !a[1].is_block()) return arg_error("AEVAL", subcode::kArray, a);
  const ArrayPtr arr = a[0].array();
  std::size_t first = 0, last = 0;
  range_of(a, 2, arr->size(), first, last);
  for (std::size_t i = first; i < last && i < arr->size(); ++i) {
    const Value item = arr->items[i];
    eval(a[1], {item, Value(i + 1)});
  }
  return a[0];
}

// ACOPY(source, target, start, count, target start): copies as many
// elements as both arrays hold; nested arrays are shared, not copied.
Value acopy(Args& a) {
  if (!a[0].is_array() || !a[1].is_array()) return Value();
  const Items& from = a[0].arr().items;
  Items& to = a[1].arr().items;
  std::size_t first = 0, last = 0;
  range_of(a, 2, from.size(), first, last);
  const long long target = std::max(1LL, int_arg(a, 4, 1));
  for (std::size_t i = first, t = static_cast<std::size_t>(target - 1); i < last && t < to.size(); ++i, ++t) {
    to[t] = from[i];
  }
  return a[1];
}

Value aclone(Args& a) {
  if (!a[0].is_array()) return Value();
  return deep_clone(a[0]);
}

Value atail(Args& a) {
  if (!a[0].is_array() || a[0].arr().items.empty()) return Value();
  return a[0].arr().items.back();
}

Value afill(Args& a) {
  if (!a[0].is_array()) return arg_error("AFILL", subcode::kArray, a);
  Items& items = a[0].arr().items;
  std::size_t first = 0, last = 0;
  range_of(a, 2, items.size(), first, last);
  for (std::size_t i = first; i < last; ++i) items[i] = a[1];
  return a[0];
}

}  // namespace

void register_array_functions(Registry& r) {
  const Purity pure = Purity::Pure;
  r.add("ARRAY", array_fn, pure);
  r.add("AADD", aadd);
  r.add("ASIZE", asize);
  r.add("AINS", ains);
  r.add("ADEL", adel);
  r.add("ASCAN", ascan, pure);
  r.add("ASORT", asort);
  r.add("AEVAL", aeval);
  r.add("ACOPY", acopy);
  r.add("ACLONE", aclone, pure);
  r.add("ATAIL", atail, pure);
  r.add("AFILL", afill);
}

}  // namespace xb::stdlib
