// Typed views over positional records.
//
// Records that stored expressions, PRIVATE variables and dialogs read and
// change in place (a window, a key, a print object, a field description...)
// stay arrays shared by reference. C++ code reaches their slots through a
// view: a small class, defined once per record kind, that names each slot.
// A view holds the array by reference, so changes through it are seen by
// everyone who holds the record, and it never copies.
//
//   struct FieldStruct : xb::RecordView {
//     using RecordView::RecordView;
//     static constexpr std::size_t kSlots = 4;
//     std::string name() const { return text(1); }
//     void set_name(std::string s) { set(1, Value(std::move(s))); }
//   };
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "xbase/value.h"

namespace xb {

class RecordView {
 public:
  // Views the array held by the value; a value that is not an array gives a
  // view of nothing, whose reads are NIL and whose writes are ignored.
  explicit RecordView(const Value& record) : array_(record.deref().array()) {}
  explicit RecordView(ArrayPtr array) : array_(std::move(array)) {}

  bool valid() const { return array_ != nullptr; }
  const ArrayPtr& array() const { return array_; }
  Value value() const { return Value(array_); }

 protected:
  // Slots are numbered from 1, as the record's documentation counts them.
  const Value& slot(std::size_t n) const {
    static const Value nil;
    return array_ && n >= 1 && n <= array_->items.size() ? array_->items[n - 1] : nil;
  }
  void set(std::size_t n, Value v) {
    if (!array_ || n < 1) return;
    if (array_->items.size() < n) array_->items.resize(n);
    array_->items[n - 1] = std::move(v);
  }
  std::string text(std::size_t n) const { return slot(n).str_or(); }
  double number(std::size_t n) const { return slot(n).num_or(0); }
  bool flag(std::size_t n) const { return slot(n).logical_or(false); }

  // A new record of the given number of slots, all NIL.
  static ArrayPtr make(std::size_t slots) { return make_array(slots); }

 private:
  ArrayPtr array_;
};

// One row of DBSTRUCT(): {name, type, length, decimals}.
class FieldStruct : public RecordView {
 public:
  using RecordView::RecordView;
  static constexpr std::size_t kSlots = 4;

  static FieldStruct create(std::string name, char type, int length, int decimals) {
    FieldStruct f(make(kSlots));
    f.set_name(std::move(name));
    f.set_type(type);
    f.set_length(length);
    f.set_decimals(decimals);
    return f;
  }

  std::string name() const { return text(1); }
  char type() const { return text(2).empty() ? ' ' : text(2)[0]; }
  int length() const { return static_cast<int>(number(3)); }
  int decimals() const { return static_cast<int>(number(4)); }

  void set_name(std::string s) { set(1, Value(std::move(s))); }
  void set_type(char t) { set(2, Value(std::string(1, t))); }
  void set_length(int n) { set(3, Value(n)); }
  void set_decimals(int n) { set(4, Value(n)); }
};

}  // namespace xb
