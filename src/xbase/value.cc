/*
 * Value pairs a type tag with inline data or a shared pointer, and the code here keeps the two in
 * step while text grows, is shared or is changed. Hash lookups, the three public comparisons and
 * the emptiness test build on that tag. Comparisons follow references first and then share one
 * routine, compare_with, whose string mode is the only difference between them. Hash keys that are
 * not strings go through the same routine.
 */
#include "xbase/value.h"

#include <algorithm>
#include <cmath>

#include "xbase/error.h"

namespace xb {

// A null pointer gives NIL, so an Array tag set here comes with a non-null ptr_, which arr()
// relies on as it dereferences without a check. type_ is declared before ptr_ and so initialised
// first, which lets it test the pointer before the move empties it.
Value::Value(ArrayPtr a) : type_(a ? Type::Array : Type::Nil), ptr_(std::move(a)) {}
Value::Value(HashPtr h) : type_(h ? Type::Hash : Type::Nil), ptr_(std::move(h)) {}
Value::Value(BlockPtr b) : type_(b ? Type::Block : Type::Nil), ptr_(std::move(b)) {}
Value::Value(ObjectPtr o) : type_(o ? Type::Object : Type::Nil), ptr_(std::move(o)) {}
Value::Value(RefPtr r) : type_(r ? Type::Ref : Type::Nil), ptr_(std::move(r)) {}

// The pointer member holds exactly the kind its tag names.
ArrayPtr Value::array() const { return is_array() ? std::static_pointer_cast<Array>(ptr_) : nullptr; }
HashPtr Value::hash() const { return is_hash() ? std::static_pointer_cast<Hash>(ptr_) : nullptr; }
BlockPtr Value::block() const { return is_block() ? std::static_pointer_cast<Block>(ptr_) : nullptr; }
ObjectPtr Value::object() const { return is_object() ? std::static_pointer_cast<Object>(ptr_) : nullptr; }
RefPtr Value::ref() const { return is_ref() ? std::static_pointer_cast<Ref>(ptr_) : nullptr; }

std::string& Value::str_mut() {
  if (!long_text()) return str_;
  // Other Values still hold this text, so it is copied before the caller can write through the
  // returned reference.
  if (ptr_.use_count() > 1) ptr_ = std::make_shared<SharedText>(text_of(ptr_));
  return static_cast<SharedText*>(ptr_.get())->text;
}

void Value::append(std::string_view tail) {
  if (!long_text()) {
    // With 60 bytes held, a tail of 3 gives 63 and stays in str_; a tail of 4 reaches 64 and moves
    // to shared text with room for 128.
    if (str_.size() + tail.size() < kSharedText) {
      str_.append(tail);
      return;
    }
    std::string text;
    // Reserving double the needed size lets the following appends run without reallocating, which
    // keeps repeated appending cheap.
    text.reserve(2 * (str_.size() + tail.size()));
    text.append(str_).append(tail);
    str_.clear();
    ptr_ = std::make_shared<SharedText>(std::move(text));
    return;
  }
  if (ptr_.use_count() > 1) {
    // Our own text, with room to grow.
    const std::string& shared = text_of(ptr_);
    std::string text;
    text.reserve(2 * (shared.size() + tail.size()));
    text.append(shared).append(tail);
    // ptr_ is replaced last because `shared` refers to the old text, and tail may point into it as
    // well. The other holders keep that old text.
    ptr_ = std::make_shared<SharedText>(std::move(text));
    return;
  }
  static_cast<SharedText*>(ptr_.get())->text.append(tail);
}

long long Value::int_or(long long d) const {
  if (!is_number()) return d;
  const double v = u_.number.value;
  // Casting a double outside the range of long long is undefined, so the limits sit just inside
  // 2^63, about 9.22e18. Infinities and NaN also give the fallback; other fractions are cut toward
  // zero, so -2.7 gives -2.
  if (!std::isfinite(v) || v > 9.2e18 || v < -9.2e18) return d;
  return static_cast<long long>(v);
}

const Value& Value::deref() const {
  const Value* v = this;
  // A reference to a reference is followed to the end (bounded against loops).
  for (int i = 0; i < 16 && v->is_ref(); ++i) v = &static_cast<const Ref*>(v->ptr_.get())->get();
  return *v;
}

char Value::type_letter() const {
  switch (deref().type()) {
    case Type::Nil: return 'U';
    case Type::Logical: return 'L';
    case Type::Number: return 'N';
    case Type::Date: return 'D';
    case Type::String: return 'C';
    case Type::Array: return 'A';
    case Type::Hash: return 'H';
    case Type::Block: return 'B';
    case Type::Object: return 'O';
    // Reached only when deref() gave up after 16 steps and still holds a reference.
    case Type::Ref: return 'U';
  }
  return 'U';
}

const Value& Array::at1(std::size_t i) const {
  // The result is a reference, so NIL needs an object that outlives the call. With 3 items, at1(3)
  // is items[2], while at1(0) and at1(4) give this NIL.
  static const Value nil;
  return i >= 1 && i <= items.size() ? items[i - 1] : nil;
}

// ---- Hash ------------------------------------------------------------------

namespace {

bool ascii_iequal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    // Only ASCII letters are folded; accented letters of the code page must match byte for byte.
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool Hash::key_equal(const Value& a, const Value& b) const {
  // Keys are not dereferenced for this test, so a reference never matches a plain key. Numbers
  // match by value whatever their display width, and arrays match only when they are the same
  // array.
  if (a.type() != b.type()) return false;
  if (a.is_string()) return case_match ? a.str() == b.str() : ascii_iequal(a.str(), b.str());
  return exactly_equal(a, b);
}

// A linear scan in insertion order, so the cost of get, set and erase grows with the number of
// entries.
long Hash::find(const Value& key) const {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (key_equal(entries[i].key, key)) return static_cast<long>(i);
  }
  return -1;
}

// The pointer leads into the entries vector, so adding or erasing an entry can invalidate it.
Value* Hash::get(const Value& key) {
  const long i = find(key);
  return i < 0 ? nullptr : &entries[static_cast<std::size_t>(i)].value;
}

void Hash::set(const Value& key, Value v) {
  // An existing key keeps its place and its first spelling; only the value changes.
  if (Value* slot = get(key)) {
    *slot = std::move(v);
  } else {
    entries.push_back({key, std::move(v)});
  }
}

bool Hash::erase(const Value& key) {
  const long i = find(key);
  if (i < 0) return false;
  // Later entries move down by one, which keeps the order but changes the indexes find() gave for
  // them.
  entries.erase(entries.begin() + i);
  return true;
}

// ---- Blocks, objects, references -------------------------------------------

Value eval(const Value& block, std::span<const Value> args) {
  const Value& b = block.deref();
  if (!b.is_block() || !b.block()) return Value();
  // block() returns an owning pointer that lives until the call ends, so the block survives even
  // if its code overwrites the variable that held it.
  return b.block()->call(args);
}

Value Object::send(std::string_view message, std::span<const Value>) {
  Error e = Error::generic(ErrorCode::NoMethod, "BASE", 1004, "Message not found");
  // The failing call is named as class and message joined by a colon.
  e.operation = class_name() + ":" + std::string(message);
  raise_fatal(std::move(e));
}

const Value& Ref::get() const {
  static const Value nil;
  if (cell_) return *cell_;
  // The index is tested on each access because the array may have shrunk since the reference was
  // made; reading then gives NIL, and set() drops the value.
  if (array_ && index_ < array_->items.size()) return array_->items[index_];
  return nil;
}

void Ref::set(Value v) const {
  if (cell_) {
    *cell_ = std::move(v);
  } else if (array_ && index_ < array_->items.size()) {
    array_->items[index_] = std::move(v);
  }
}

// ---- Comparison ------------------------------------------------------------

namespace {

enum class StringMode { ForceExact, SetExact, NotExact };

// The classic string comparison. With EXACT off the comparison stops at the
// length of the right side; a left side shorter than the right compares less.
// With EXACT on, trailing blanks beyond the shorter side are ignored.
int compare_strings(const std::string& a, const std::string& b, StringMode mode) {
  // Take "AB  " and "AB": SetExact trims the left length from 4 to 2 and they are equal; NotExact
  // compares 2 bytes and they are equal too; ForceExact gives 1.
  std::size_t la = a.size();
  std::size_t lb = b.size();
  if (mode == StringMode::SetExact) {
    while (la > lb && a[la - 1] == ' ') --la;
    while (lb > la && b[lb - 1] == ' ') --lb;
  }
  const std::size_t n = std::min(la, lb);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (la == lb) return 0;
  // "ABC" against "AB" gives 0, but "AB" against "ABC" gives -1, so swapping the sides changes the
  // answer.
  if (mode == StringMode::NotExact) return la < lb ? -1 : 0;
  return la < lb ? -1 : 1;
}

// The order of the Type enumerators is the sort order between types, so reordering them changes
// how mixed values sort. A number (2) sorts before a string (4), whatever they hold.
int type_rank(Type t) { return static_cast<int>(t); }

int compare_with(const Value& av, const Value& bv, StringMode mode) {
  const Value& a = av.deref();
  const Value& b = bv.deref();
  if (a.type() != b.type()) return type_rank(a.type()) < type_rank(b.type()) ? -1 : 1;
  switch (a.type()) {
    case Type::Nil: return 0;
    case Type::Logical: return static_cast<int>(a.logical()) - static_cast<int>(b.logical());
    case Type::Number: return a.num() < b.num() ? -1 : (a.num() > b.num() ? 1 : 0);
    case Type::Date: return a.date().day < b.date().day ? -1 : (a.date().day > b.date().day ? 1 : 0);
    case Type::String: return compare_strings(a.str(), b.str(), mode);
    case Type::Array:
    case Type::Hash:
    case Type::Block:
    case Type::Object:
      // Shared values are equal only when they are the same one.
      return a.same_shared(b) ? 0 : 1;
    case Type::Ref: return 0;
  }
  return 0;
}

}  // namespace

bool equal(const Value& a, const Value& b, bool exact) {
  // The right side is the prefix when exact is off, so callers must keep the order of the
  // arguments.
  return compare_with(a, b, exact ? StringMode::SetExact : StringMode::NotExact) == 0;
}

bool exactly_equal(const Value& a, const Value& b) { return compare_with(a, b, StringMode::ForceExact) == 0; }

int compare(const Value& a, const Value& b, bool exact) {
  return compare_with(a, b, exact ? StringMode::SetExact : StringMode::NotExact);
}

Value empty_of(char type_letter) {
  switch (type_letter) {
    case 'C':
    case 'M': return Value(std::string());
    case 'N': return Value(0);
    case 'D': return Value(Date{});
    case 'L': return Value(false);
    // Letters are matched in upper case only, so 'c' gives NIL as well.
    default: return Value();
  }
}

bool is_empty(const Value& vv) {
  const Value& v = vv.deref();
  switch (v.type()) {
    case Type::Nil: return true;
    case Type::Logical: return !v.logical();
    case Type::Number: return v.num() == 0;
    case Type::Date: return v.date().empty();
    case Type::String:
      // A string of blanks, tabs and line ends counts as empty, and so does one of length zero,
      // since all_of holds for an empty range. A NUL byte makes it non-empty.
      return std::all_of(v.str().begin(), v.str().end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    case Type::Array: return v.arr().items.empty();
    case Type::Hash: return v.hsh().entries.empty();
    case Type::Block: return false;
    case Type::Object: return false;
    case Type::Ref: return true;
  }
  return true;
}

}  // namespace xb
