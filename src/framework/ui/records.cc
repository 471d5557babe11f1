/*
 * Implements the typed views over shared arrays and the helpers that build and read such arrays.
 * Slots and elements count from 1, so direct vector accesses subtract one. State and kind-data
 * reads go through element and give NIL where there is no array, while the list getters and
 * element setters go through list_in, which creates a missing list in the record.
 */
#include "framework/ui/records.h"

#include "xbase/blanks.h"

namespace ui {

namespace {

// The array held in a slot, created empty when the slot holds none.
Value list_in(const xb::ArrayPtr& record, std::size_t slot) {
  // Without a record the new array belongs to nobody, so what is written to it is lost.
  if (!record) return Value(xb::make_array());
  if (record->items.size() < slot) record->items.resize(slot);
  Value& v = record->items[slot - 1];
  if (!v.is_array()) v = Value(xb::make_array());
  return v;
}

Value get_element(const Value& record, std::size_t i) { return element(record, i); }

// i must be at least 1. Writing element 3 of a one-element list leaves element 2 NIL.
void set_element(const xb::ArrayPtr& window, std::size_t slot, std::size_t i, Value v) {
  Value list = list_in(window, slot);
  auto& items = list.arr().items;
  if (items.size() < i) items.resize(i);
  items[i - 1] = std::move(v);
}

}  // namespace

// The first kind letter wins and flags are passed over: "Op" gives 'p'.
char Window::kind() const {
  for (char c : type()) {
    if (kKindLetters.find(c) != std::string_view::npos) return c;
  }
  return '\0';
}

void Window::set_rect(int top, int left, int bottom, int right) {
  set(kTop, Value(top));
  set(kLeft, Value(left));
  set(kBottom, Value(bottom));
  set(kRight, Value(right));
}

// Although const, these getters may put a new array into the window's slot; appending to the
// result changes the window's own list.
Value Window::exit_keys() const { return list_in(array(), kExitKeys); }
Value Window::func_keys() const { return list_in(array(), kFuncKeys); }
Value Window::zones() const { return list_in(array(), kZones); }

Value Window::state_at(std::size_t i) const { return get_element(slot(kState), i); }
void Window::set_state_at(std::size_t i, Value v) { set_element(array(), kState, i, std::move(v)); }
Value Window::data_at(std::size_t i) const { return get_element(slot(kKindData), i); }
void Window::set_data_at(std::size_t i, Value v) { set_element(array(), kKindData, i, std::move(v)); }

Key Key::make(Value code, std::string help, Value action) {
  Key k(RecordView::make(kSlots));
  k.set(1, std::move(code));
  k.set(2, Value(std::move(help)));
  k.set(3, std::move(action));
  return k;
}

MouseZone MouseZone::make(std::string id, int top, int left, int bottom, int right, Value cargo, bool active) {
  MouseZone z(RecordView::make(kSlots));
  z.set(1, Value(std::move(id)));
  z.set(2, Value(top));
  z.set(3, Value(left));
  z.set(4, Value(bottom));
  z.set(5, Value(right));
  z.set(6, std::move(cargo));
  z.set(7, Value(active));
  return z;
}

void MouseZone::shift(int rows, int cols) {
  set(2, Value(top() + rows));
  set(3, Value(left() + cols));
  set(4, Value(bottom() + rows));
  set(5, Value(right() + cols));
}

// A single "-" counts, being both first and last. The empty case must return early, as front and
// back need a character.
bool PCmd::separator() const {
  const std::string t = xb::trim(text());
  if (t.empty()) return false;
  const char line = '\xC4';
  return (t.front() == line && t.back() == line) || (t.front() == '-' && t.back() == '-');
}

// slots can only lengthen the record; a number below the count of values has no effect.
Value make_record(std::initializer_list<Value> values, std::size_t slots) {
  auto a = xb::make_array(std::vector<Value>(values));
  if (a->items.size() < slots) a->items.resize(slots);
  return Value(a);
}

// The static NIL gives callers a reference that outlives the call when there is no array.
const Value& element(const Value& array, std::size_t n) {
  static const Value nil;
  const Value& v = array.deref();
  if (!v.is_array() || n < 1) return nil;
  return v.arr().at1(n);
}

std::size_t length(const Value& array) {
  const Value& v = array.deref();
  return v.is_array() ? v.arr().size() : 0;
}

}  // namespace ui
