// The hash routines: ordered hashes (keys keep their insertion order) with
// the classic associative-array calls. Positions are 1-based. Because our
// hashes always keep insertion order, the "AA" (associative array) positions
// and the ordinary ones are the same, and partitioning is a no-op.
#include <algorithm>

#include "xbase/runtime.h"
#include "xbase/stdlib/support.h"

namespace xb::stdlib {

namespace {

bool valid_key(const Value& k) { return k.is_string() || k.is_number() || k.is_date() || k.is_logical(); }

// The hash argument, or nullptr after raising the argument error (whose
// substitute, if any, goes to `result`).
Hash* hash_arg(Args& a, std::string_view name, Value& result) {
  if (a[0].is_hash()) return &a[0].hsh();
  result = arg_error(name, subcode::kHash, a);
  return nullptr;
}

// The 0-based index of the position argument at `i`, or -1 after raising the
// bound error.
long position_arg(Args& a, std::size_t i, const Hash& h, std::string_view name, Value& result) {
  const long long pos = int_arg(a, i, 0);
  if (a[i].is_number() && pos >= 1 && pos <= static_cast<long long>(h.size())) return static_cast<long>(pos - 1);
  result = bound_error(name, subcode::kElementBound, a);
  return -1;
}

// HASH(key1, value1, key2, value2, ...)
Value hash_fn(Args& a) {
  HashPtr h = make_hash();
  for (std::size_t i = 0; i + 1 < a.count(); i += 2) {
    if (!valid_key(a[i])) return arg_error("HASH", subcode::kHash, a);
    h->set(a[i], a[i + 1]);
  }
  return Value(h);
}

// HGET(hash, key): a missing key gives the hash's default value (added as
// the key's value when auto-adding is on), as h[key] does; with no default
// it raises the bound error.
Value hget(Args& a) {
  Value result;
  Hash* h = hash_arg(a, "HGET", result);
  if (!h) return result;
  if (!valid_key(a[1])) return arg_error("HGET", subcode::kHash, a);
  if (const Value* v = h->get(a[1])) return *v;
  if (!h->default_value.is_nil()) {
    if (h->auto_add) h->set(a[1], h->default_value);
    return h->default_value;
  }
  return bound_error("HGET", subcode::kElementBound, a);
}

Value hset(Args& a) {
  Value result;
  Hash* h = hash_arg(a, "HSET", result);
  if (!h) return result;
  if (!valid_key(a[1])) return arg_error("HSET", subcode::kHash, a);
  h->set(a[1], a[2]);
  return a[0];
}

Value hdel(Args& a) {
  Value result;
  Hash* h = hash_arg(a, "HDEL", result);
  if (!h) return result;
  h->erase(a[1]);
  return a[0];
}

// HHASKEY(hash, key[, @position])
Value hhaskey(Args& a) {
  Value result;
  Hash* h = hash_arg(a, "HHASKEY", result);
  if (!h) return result;
  const long i = valid_key(a[1]) ? h->find(a[1]) : -1;
  a.set(2, Value(i + 1));
  return Value(i >= 0);
}

Value hgetpos(Args& a, std::string_view name) {
  Value result;
  Hash* h = hash_arg(a, name, result);
  if (!h) return result;
  return Value(valid_key(a[1]) ? h->find(a[1]) + 1 : 0);
}

enum class Part { Key, Value, Pair };

Value get_at(Args& a, std::string_view name, Part part) {
  Value result;
  Hash* h = hash_arg(a, name, result);
  if (!h) return result;
  const long i = position_arg(a, 1, *h, name, result);
  if (i < 0) return result;
  const Hash::Entry& e = h->entries[static_cast<std::size_t>(i)];
  switch (part) {
    case Part::Key: return e.key;
    case Part::Value: return e.value;
    case Part::Pair: return Value(make_array({e.key, e.value}));
  }
  return Value();
}

Value set_value_at(Args& a, std::string_view name) {
  Value result;
  Hash* h = hash_arg(a, name, result);
  if (!h) return result;
  const long i = position_arg(a, 1, *h, name, result);
  if (i < 0) return result;
  h->entries[static_cast<std::size_t>(i)].value = a[2];
  return a[0];
}

Value delete_at(Args& a, std::string_view name) {
  Value result;
  Hash* h = hash_arg(a, name, result);
  if (!h) return result;
  const long i = position_arg(a, 1, *h, name, result);
  if (i < 0) return result;
  h->entries.erase(h->entries.begin() + i);
  return a[0];
}

Value hgetkeys(Args& a) {
  Value result;
  Hash* h = hash_arg(a, "HGETKEYS", result);
  if (!h) return result;
  ArrayPtr out = make_array();
  for (const auto& e : h->entries) out->items.push_back(e.key);
  return Value(out);
}

Value hgetvalues(Args& a) {
  Value result;
  Hash* h = hash_arg(a, "HGETVALUES", result);
  if (!h) return result;
  ArrayPtr out = make_array();
  for (const auto& e : h->entries) out->items.push_back(e.value);
  return Value(out);
}

bool truthy(const Value& v) { return v.is_logical() && v.logical(); }

// HEVAL(hash, block, start, count): the block gets key, value and position.
Value heval(Args& a) {
  Value result;
  Hash* h = hash_arg(a, "HEVAL", result);
  if (!h) return result;
  if (!a[1].is_block()) return arg_error("HEVAL", subcode::kHash, a);
  const HashPtr keep = a[0].hash();
  std::size_t first = 0, last = 0;
  range_of(a, 2, keep->size(), first, last);
  for (std::size_t i = first; i < last && i < keep->size(); ++i) {
    const Hash::Entry e = keep->entries[i];
    eval(a[1], {e.key, e.value, Value(i + 1)});
  }
  return a[0];
}

// HSCAN(hash, value | block, start, count, exact): the first position whose
// value equals the one sought (texts with the `=` rule unless exact) or for
// which the block, given key, value and position, answers true; 0 if none.
Value hscan(Args& a) {
  Value result;
  Hash* h = hash_arg(a, "HSCAN", result);
  if (!h) return result;
  const HashPtr keep = a[0].hash();
  const Value what = a[1];
  const bool exact = a.logical(4, false);
  std::size_t first = 0, last = 0;
  range_of(a, 2, keep->size(), first, last);
  for (std::size_t i = first; i < last && i < keep->size(); ++i) {
    const Hash::Entry e = keep->entries[i];
    bool hit;
    if (what.is_block()) {
      hit = truthy(eval(what, {e.key, e.value, Value(i + 1)}));
    } else {
      hit = e.value.type() == what.type() && (exact ? exactly_equal(e.value, what) : equal(e.value, what, false));
    }
    if (hit) return Value(i + 1);
  }
  return Value(0);
}

Value hfill(Args& a) {
  Value result;
  Hash* h = hash_arg(a, "HFILL", result);
  if (!h) return result;
  for (auto& e : h->entries) e.value = a[1];
  return a[0];
}

Value hclone(Args& a) {
  Value result;
  if (!hash_arg(a, "HCLONE", result)) return result;
  return deep_clone(a[0]);
}

// HCOPY(source, target, start, count | block): copies pairs into the
// target; a block as third argument chooses the pairs (key, value, position).
Value hcopy(Args& a) {
  if (!a[0].is_hash() || !a[1].is_hash()) return arg_error("HCOPY", subcode::kHash, a);
  const std::vector<Hash::Entry> source = a[0].hsh().entries;
  Hash& target = a[1].hsh();
  if (a[2].is_block()) {
    for (std::size_t i = 0; i < source.size(); ++i) {
      if (truthy(eval(a[2], {source[i].key, source[i].value, Value(i + 1)}))) target.set(source[i].key, source[i].value);
    }
    return a[1];
  }
  std::size_t first = 0, last = 0;
  range_of(a, 2, source.size(), first, last);
  for (std::size_t i = first; i < last; ++i) target.set(source[i].key, source[i].value);
  return a[1];
}

// HMERGE(target, source, mode | block): mode 0 union (the source's values
// win), 1 intersection (keys of both, the source's values), 2 difference
// (keys in only one of them), 3 removal of the source's keys. A block
// chooses which source pairs join.
Value hmerge(Args& a) {
  if (!a[0].is_hash() || !a[1].is_hash()) return arg_error("HMERGE", subcode::kHash, a);
  const std::vector<Hash::Entry> source = a[1].hsh().entries;
  Hash& target = a[0].hsh();
  if (a[2].is_block()) {
    for (std::size_t i = 0; i < source.size(); ++i) {
      if (truthy(eval(a[2], {source[i].key, source[i].value, Value(i + 1)}))) target.set(source[i].key, source[i].value);
    }
    return a[0];
  }
  Hash src;
  src.case_match = target.case_match;
  src.entries = source;
  switch (int_arg(a, 2, 0)) {
    case 1: {
      std::vector<Hash::Entry> kept;
      for (const auto& e : target.entries) {
        if (const Value* v = src.get(e.key)) kept.push_back({e.key, *v});
      }
      target.entries = std::move(kept);
      break;
    }
    case 2:
      for (const auto& e : source) {
        if (!target.erase(e.key)) target.set(e.key, e.value);
      }
      break;
    case 3:
      for (const auto& e : source) target.erase(e.key);
      break;
    default:
      for (const auto& e : source) target.set(e.key, e.value);
      break;
  }
  return a[0];
}

Value hgetcasematch(Args& a) {
  Value result;
  Hash* h = hash_arg(a, "HGETCASEMATCH", result);
  return h ? Value(h->case_match) : result;
}

Value hsetcasematch(Args& a) {
  Value result;
  Hash* h = hash_arg(a, "HSETCASEMATCH", result);
  if (!h) return result;
  if (a[1].is_logical()) h->case_match = a[1].logical();
  return a[0];
}

Value hgetautoadd(Args& a) {
  Value result;
  Hash* h = hash_arg(a, "HGETAUTOADD", result);
  return h ? Value(h->auto_add) : result;
}

// HSETAUTOADD(hash, on | default): a logical switches auto-adding; any other
// value switches it on with that value as the default of new keys.
Value hsetautoadd(Args& a) {
  Value result;
  Hash* h = hash_arg(a, "HSETAUTOADD", result);
  if (!h) return result;
  if (a[1].is_logical()) {
    h->auto_add = a[1].logical();
  } else if (!a[1].is_nil()) {
    h->auto_add = true;
    h->default_value = a[1];
  }
  return a[0];
}

// Our hashes always keep insertion order, which is what associative-array
// compatibility asks for, so it is always on.
Value hgetaacompatibility(Args& a) {
  Value result;
  return hash_arg(a, "HGETAACOMPATIBILITY", result) ? Value(true) : result;
}

Value hsetaacompatibility(Args& a) {
  Value result;
  return hash_arg(a, "HSETAACOMPATIBILITY", result) ? Value(true) : result;
}

// HAAGETREALPOS(hash, n): the ordinary position of the n-th pair in
// insertion order: n itself, or 0 out of range.
Value haagetrealpos(Args& a) {
  Value result;
  Hash* h = hash_arg(a, "HAAGETREALPOS", result);
  if (!h) return result;
  const long long n = int_arg(a, 1, 0);
  return Value(n >= 1 && n <= static_cast<long long>(h->size()) ? n : 0);
}

// HGETVAAPOS(hash): the ordinary positions in insertion order, {1, 2, ...}.
Value hgetvaapos(Args& a) {
  Value result;
  Hash* h = hash_arg(a, "HGETVAAPOS", result);
  if (!h) return result;
  ArrayPtr out = make_array();
  for (std::size_t i = 0; i < h->size(); ++i) out->items.push_back(Value(i + 1));
  return Value(out);
}

Value hallocate(Args& a) {
  Value result;
  Hash* h = hash_arg(a, "HALLOCATE", result);
  if (!h) return result;
  const long long n = int_arg(a, 1, 0);
  if (n > 0 && n <= static_cast<long long>(kMaxElements)) h->entries.reserve(static_cast<std::size_t>(n));
  return Value();
}

// Partitions only tune the storage of large hashes elsewhere: never
// partitioned, setting one changes nothing.
Value hgetpartition(Args& a) {
  Value result;
  return hash_arg(a, "HGETPARTITION", result) ? Value(false) : result;
}

Value hsetpartition(Args& a) {
  Value result;
  return hash_arg(a, "HSETPARTITION", result) ? Value() : result;
}

}  // namespace

void register_hash_functions(Registry& r) {
  const Purity pure = Purity::Pure;
  r.add("HASH", hash_fn, pure);
  r.add("HGET", hget);  // may add the key with the default value
  r.add("HSET", hset);
  r.add("HDEL", hdel);
  r.add("HHASKEY", hhaskey, pure);
  r.add("HGETPOS", [](Args& a) { return hgetpos(a, "HGETPOS"); }, pure);
  r.add("HAAGETPOS", [](Args& a) { return hgetpos(a, "HAAGETPOS"); }, pure);
  r.add("HGETKEYAT", [](Args& a) { return get_at(a, "HGETKEYAT", Part::Key); }, pure);
  r.add("HAAGETKEYAT", [](Args& a) { return get_at(a, "HAAGETKEYAT", Part::Key); }, pure);
  r.add("HGETVALUEAT", [](Args& a) { return get_at(a, "HGETVALUEAT", Part::Value); }, pure);
  r.add("HAAGETVALUEAT", [](Args& a) { return get_at(a, "HAAGETVALUEAT", Part::Value); }, pure);
  r.add("HGETPAIRAT", [](Args& a) { return get_at(a, "HGETPAIRAT", Part::Pair); }, pure);
  r.add("HSETVALUEAT", [](Args& a) { return set_value_at(a, "HSETVALUEAT"); });
  r.add("HAASETVALUEAT", [](Args& a) { return set_value_at(a, "HAASETVALUEAT"); });
  r.add("HDELAT", [](Args& a) { return delete_at(a, "HDELAT"); });
  r.add("HAADELAT", [](Args& a) { return delete_at(a, "HAADELAT"); });
  r.add("HGETKEYS", hgetkeys, pure);
  r.add("HGETVALUES", hgetvalues, pure);
  r.add("HEVAL", heval);
  r.add("HSCAN", hscan, pure);
  r.add("HFILL", hfill);
  r.add("HCLONE", hclone, pure);
  r.add("HCOPY", hcopy);
  r.add("HMERGE", hmerge);
  r.add("HGETCASEMATCH", hgetcasematch, pure);
  r.add("HSETCASEMATCH", hsetcasematch);
  r.add("HGETAUTOADD", hgetautoadd, pure);
  r.add("HSETAUTOADD", hsetautoadd);
  r.add("HGETAACOMPATIBILITY", hgetaacompatibility, pure);
  r.add("HSETAACOMPATIBILITY", hsetaacompatibility);
  r.add("HAAGETREALPOS", haagetrealpos, pure);
  r.add("HGETVAAPOS", hgetvaapos, pure);
  r.add("HALLOCATE", hallocate);
  r.add("HGETPARTITION", hgetpartition, pure);
  r.add("HSETPARTITION", hsetpartition);
}

}  // namespace xb::stdlib
