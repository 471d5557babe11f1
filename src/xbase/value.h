// The runtime's value: NIL, logical, number, date, string, array, hash, block,
// object and a by-reference argument.
//
// Strings are bytes in code page 852 and may hold any byte, NUL included.
// Arrays, hashes, blocks and objects are shared by reference: copying a Value
// copies the reference, never the contents (ACLONE copies). Numbers carry the
// display width and decimals of the classic runtime, which STR, TRANSFORM and
// the console output use when no picture is given.
//
// Strings are values: changing one never changes another. A long string's
// text is kept once and shared by the copies until one of them changes it
// (that one then gets its own text), so copying a Value is cheap whatever it
// holds, and appending to a string nothing else shares is amortised constant
// time. The sharing counts references like std::shared_ptr does: a Value may
// be read from several threads, but is changed by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xbase/date.h"

namespace xb {

class Value;
class Array;
class Hash;
class Block;
class Object;
class Ref;

// Base of everything a Value shares by reference.
class Shared {
 public:
  virtual ~Shared() = default;
};

using ArrayPtr = std::shared_ptr<Array>;
using HashPtr = std::shared_ptr<Hash>;
using BlockPtr = std::shared_ptr<Block>;
using ObjectPtr = std::shared_ptr<Object>;
using RefPtr = std::shared_ptr<Ref>;

enum class Type : std::uint8_t { Nil, Logical, Number, Date, String, Array, Hash, Block, Object, Ref };

// Decimals not fixed by the value's origin (a double handed over by C++ code):
// shown as 0 decimals when the number is whole, else with SET DECIMALS.
inline constexpr int kFreeDecimals = -1;

// A number with the classic display attributes. `width` is the whole display
// width including sign, point and decimals (a field's length); 0 means "not
// fixed": STR then uses 10 integer digits (20 for very large numbers) plus the
// decimals.
struct Number {
  double value = 0;
  std::int8_t width = 0;
  std::int8_t decimals = 0;
};

class Value {
 public:
  Value() = default;
  Value(bool b) : type_(Type::Logical) { u_.logical = b; }
  Value(int n) : Value(Number{static_cast<double>(n), 0, 0}) {}
  Value(long n) : Value(Number{static_cast<double>(n), 0, 0}) {}
  Value(long long n) : Value(Number{static_cast<double>(n), 0, 0}) {}
  Value(unsigned n) : Value(Number{static_cast<double>(n), 0, 0}) {}
  Value(unsigned long n) : Value(Number{static_cast<double>(n), 0, 0}) {}
  Value(double d) : Value(Number{d, 0, kFreeDecimals}) {}
  Value(Number n) : type_(Type::Number) { u_.number = n; }
  Value(Date d) : type_(Type::Date) { u_.date = d; }
  Value(const char* s) : Value(std::string(s)) {}
  Value(std::string s) : type_(Type::String) { set_text(std::move(s)); }
  Value(std::string_view s) : Value(std::string(s)) {}
  Value(ArrayPtr a);
  Value(HashPtr h);
  Value(BlockPtr b);
  Value(ObjectPtr o);
  Value(RefPtr r);
  // Any other pointer would silently become a logical.
  template <class T>
  Value(T*) = delete;

  // A number with fixed decimals (and optionally a fixed width).
  static Value number(double d, int decimals, int width = 0) {
    return Value(Number{d, static_cast<std::int8_t>(width), static_cast<std::int8_t>(decimals)});
  }

  Type type() const { return type_; }
  bool is_nil() const { return type_ == Type::Nil; }
  bool is_logical() const { return type_ == Type::Logical; }
  bool is_number() const { return type_ == Type::Number; }
  bool is_date() const { return type_ == Type::Date; }
  bool is_string() const { return type_ == Type::String; }
  bool is_array() const { return type_ == Type::Array; }
  bool is_hash() const { return type_ == Type::Hash; }
  bool is_block() const { return type_ == Type::Block; }
  bool is_object() const { return type_ == Type::Object; }
  bool is_ref() const { return type_ == Type::Ref; }

  // Accessors. Each expects the value to be of its type; the "or" forms
  // give a fallback for any other type and never fail.
  bool logical() const { return u_.logical; }
  double num() const { return u_.number.value; }
  const Number& number() const { return u_.number; }
  Date date() const { return u_.date; }
  const std::string& str() const { return long_text() ? text_of(ptr_) : str_; }
  // The string to change in place; its own text first when shared.
  std::string& str_mut();
  // Appends to a string (amortised constant time when its text is its own).
  void append(std::string_view tail);
  // True when both are strings whose text is one shared text.
  bool same_text(const Value& o) const { return long_text() && ptr_ == o.ptr_ && o.type_ == Type::String; }
  // Shared parts: the plain reference forms are for reading and changing in
  // place; the Ptr forms give an owning pointer.
  Array& arr() const;
  Hash& hsh() const;
  ArrayPtr array() const;
  HashPtr hash() const;
  BlockPtr block() const;
  ObjectPtr object() const;
  RefPtr ref() const;
  // True when both values share the same array, hash, block or object.
  bool same_shared(const Value& o) const { return ptr_ && ptr_ == o.ptr_ && type_ != Type::String; }

  bool logical_or(bool d) const { return is_logical() ? u_.logical : d; }
  double num_or(double d) const { return is_number() ? u_.number.value : d; }
  std::string str_or(std::string_view d = {}) const { return is_string() ? str() : std::string(d); }
  long long int_or(long long d) const;

  // The value itself, or the value a by-reference argument points at.
  const Value& deref() const;

  // VALTYPE's letter: U L N D C A H B O (a reference answers for its target).
  char type_letter() const;

 private:
  // Strings from this length on keep their text shared.
  static constexpr std::size_t kSharedText = 64;
  bool long_text() const { return type_ == Type::String && ptr_ != nullptr; }
  static const std::string& text_of(const std::shared_ptr<Shared>& p);
  void set_text(std::string&& s);

  Type type_ = Type::Nil;
  union U {
    bool logical;
    Number number;
    Date date;
    U() : number{} {}
  } u_;
  std::string str_;              // a short string
  std::shared_ptr<Shared> ptr_;  // array, hash, block, object, ref or a long string's text
};

// ---- Shared containers ---------------------------------------------------

class Array : public Shared {
 public:
  Array() = default;
  explicit Array(std::vector<Value> v) : items(std::move(v)) {}
  std::vector<Value> items;

  std::size_t size() const { return items.size(); }
  // 1-based element access as the runtime counts; out of range gives NIL.
  const Value& at1(std::size_t i) const;
};

inline ArrayPtr make_array(std::vector<Value> v = {}) { return std::make_shared<Array>(std::move(v)); }
inline ArrayPtr make_array(std::size_t n) { return std::make_shared<Array>(std::vector<Value>(n)); }

// An ordered hash: keys keep their insertion order. Keys are compared exactly
// (strings byte for byte, unless case matching is off).
class Hash : public Shared {
 public:
  struct Entry {
    Value key;
    Value value;
  };
  std::vector<Entry> entries;
  bool case_match = true;
  bool auto_add = true;
  Value default_value;

  // Index (0-based) of the key, or -1.
  long find(const Value& key) const;
  Value* get(const Value& key);
  void set(const Value& key, Value v);
  bool erase(const Value& key);
  std::size_t size() const { return entries.size(); }

 private:
  bool key_equal(const Value& a, const Value& b) const;
};

inline HashPtr make_hash() { return std::make_shared<Hash>(); }

// A long string's text, shared by the Values that hold it.
struct SharedText final : Shared {
  explicit SharedText(std::string s) : text(std::move(s)) {}
  std::string text;
};

inline const std::string& Value::text_of(const std::shared_ptr<Shared>& p) {
  return static_cast<const SharedText*>(p.get())->text;
}

inline void Value::set_text(std::string&& s) {
  if (s.size() >= kSharedText) {
    ptr_ = std::make_shared<SharedText>(std::move(s));
  } else {
    str_ = std::move(s);
  }
}

inline Array& Value::arr() const { return *static_cast<Array*>(ptr_.get()); }
inline Hash& Value::hsh() const { return *static_cast<Hash*>(ptr_.get()); }

// A code block: a native C++ callable or an expression compiled from text.
class Block : public Shared {
 public:
  virtual Value call(std::span<const Value> args) = 0;
  // The source text of a compiled block; empty for a native one.
  virtual std::string text() const { return {}; }
};

class NativeBlock final : public Block {
 public:
  using Fn = std::function<Value(std::span<const Value>)>;
  explicit NativeBlock(Fn fn) : fn_(std::move(fn)) {}
  Value call(std::span<const Value> args) override { return fn_(args); }

 private:
  Fn fn_;
};

inline BlockPtr make_block(NativeBlock::Fn fn) { return std::make_shared<NativeBlock>(std::move(fn)); }

// Calls a block value with arguments; a value that is not a block gives NIL.
Value eval(const Value& block, std::span<const Value> args = {});
inline Value eval(const Value& block, std::initializer_list<Value> args) {
  return eval(block, std::span<const Value>(args.begin(), args.size()));
}

// A native record or class instance reachable from stored expressions
// (error object, XML document, ...). `send` runs a method or reads/assigns a
// slot (assignment messages start with '_', as the classic runtime sends them).
class Object : public Shared {
 public:
  virtual std::string class_name() const = 0;
  virtual Value send(std::string_view message, std::span<const Value> args);
};

// A by-reference argument: the caller's variable (its storage cell) or an
// element of an array.
class Ref : public Shared {
 public:
  explicit Ref(std::shared_ptr<Value> cell) : cell_(std::move(cell)) {}
  Ref(ArrayPtr array, std::size_t index0) : array_(std::move(array)), index_(index0) {}

  const Value& get() const;
  void set(Value v) const;

 private:
  std::shared_ptr<Value> cell_;
  ArrayPtr array_;
  std::size_t index_ = 0;
};

inline Value make_ref(std::shared_ptr<Value> cell) { return Value(std::make_shared<Ref>(std::move(cell))); }

// ---- Comparison ------------------------------------------------------------

// `=` of the classic language: for strings, with SET EXACT off, the left side
// equals the right when it begins with it (trailing blanks of the right side
// are significant only with EXACT on, where both sides' trailing blanks are
// ignored). Values of different types are never equal; NIL equals NIL only.
bool equal(const Value& a, const Value& b, bool exact);
// `==`: exact for strings (byte for byte, same length), same as `=` for others.
bool exactly_equal(const Value& a, const Value& b);
// Ordering for <, >, ASORT and index keys: strings byte-wise (with EXACT off a
// shorter right side compares only its length), numbers, dates, logicals
// (false < true). Returns <0, 0, >0. Different types compare by type order.
int compare(const Value& a, const Value& b, bool exact);

// The empty value of a type letter ("C" -> "", "N" -> 0, "D" -> empty date,
// "L" -> false, anything else NIL), and EMPTY()'s test.
Value empty_of(char type_letter);
bool is_empty(const Value& v);

}  // namespace xb
