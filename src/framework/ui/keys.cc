/*
 * Keeps the exit, function and global key lists, which are arrays of key records searched by code.
 * Setting goes through SETXKEY and the lookups through find_key; both work on the list itself and
 * not on a copy, so a change takes effect at the next key read. The global list lives in the UI
 * state, where switching it off swaps in a short list and parks the full one until it is switched
 * on again.
 */
#include "framework/ui/keys.h"

#include "framework/ui/state.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"

namespace ui {

namespace {

constexpr int kF9 = -8;
constexpr int kCtrlF1 = -20;

Value window_list(const Value& w, Window::Slot slot) {
  // Changing a list needs a window, so this takes the way that ends the program when none is
  // active, while is_key below merely finds nothing.
  const Window win(w.deref().is_array() ? w : Value(active_or_end().value()));
  return slot == Window::kExitKeys ? win.exit_keys() : win.func_keys();
}

bool is_key(const Value& w, Window::Slot slot, int code, Value* found) {
  Value list;
  if (w.deref().is_array()) {
    list = Window(w).at(slot);
  } else if (window_is_active()) {
    list = Window(active_window()).at(slot);
  }
  const Key k = find_key(list, code);
  // The caller gets the list's own record, so changing it changes the key in the list.
  if (found) *found = k.valid() ? k.value() : Key::empty().value();
  return k.valid();
}

}  // namespace

Value H_NEWKEY(const Value& code, const std::string& help, const Value& action) {
  return Key::make(code, help, action).value();
}

Key find_key(const Value& list, int code) {
  for (std::size_t i = 1; i <= length(list); ++i) {
    const Key k(element(list, i));
    // Entries without a code are passed over, and the first entry of a code wins if the list holds
    // it twice.
    if (k.has_code() && k.code() == code) return k;
  }
  return Key(Value());
}

Value SETXKEY(const Value& list, const Value& key) {
  const Key k(key);
  if (!k.valid() || !k.has_code() || !list.deref().is_array()) return Key::empty().value();
  auto& items = list.deref().arr().items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    Key entry(items[i]);
    if (!entry.has_code() || entry.code() != k.code()) continue;
    // The copy must come before the change: `entry` is a view of the record in the list, and the
    // result would otherwise show the new help and action.
    const Value previous = entry.copy().value();
    // With F2 and Esc in the list, a new Esc with an action is rewritten at position 2; an Esc
    // without an action is erased and later entries move up. The function returns straight after,
    // so the shifted positions are not used again.
    if (k.has_action()) {
      entry.set_help(k.help());
      entry.set_action(k.action());
    } else {
      items.erase(items.begin() + static_cast<long>(i));
    }
    return previous;
  }
  // Reached when the code is not in the list: deleting it is then no error. The appended record is
  // a new one, so later changes to the caller's key do not reach the list.
  if (k.has_action()) items.push_back(Key::make(k.code_value(), k.help(), k.action()).value());
  return Key::empty().value();
}

Value H_SETEXITKEY(const Value& w, const Value& key) {
  xb::CallFrame frame("H_SETEXITKEY");
  return SETXKEY(window_list(w, Window::kExitKeys), key);
}

Value H_SETFUNCKEY(const Value& w, const Value& key) {
  xb::CallFrame frame("H_SETFUNCKEY");
  return SETXKEY(window_list(w, Window::kFuncKeys), key);
}
Value H_SETGLOBALKEY(const Value& key) { return SETXKEY(global_keys(), key); }

bool H_ISEXITKEY(const Value& w, int code, Value* found) { return is_key(w, Window::kExitKeys, code, found); }
bool H_ISFUNCKEY(const Value& w, int code, Value* found) { return is_key(w, Window::kFuncKeys, code, found); }
bool H_ISGLOBALKEY(int code, Value* found) {
  const Key k = find_key(global_keys(), code);
  if (found) *found = k.valid() ? k.value() : Key::empty().value();
  return k.valid();
}

bool H_SWICHGLOBALKEYS(std::optional<bool> on) {
  UiState& st = ui_state();
  const bool previous = st.global_keys_on;
  // A repeated switch must stop here. A second "off" would otherwise save the short list over the
  // full one, and "on" could not bring the other keys back.
  if (!on || *on == previous) return previous;
  if (!*on) {
    st.saved_global_keys = st.global_keys;
    auto kept = xb::make_array();
    for (const Value& k : st.global_keys.arr().items) {
      const Key key(k);
      if (key.has_code() && (key.code() == kF9 || key.code() == kCtrlF1)) kept->items.push_back(k);
    }
    // The short list is a new array, so a global key added while the switch is off goes into it
    // and is gone when the full list returns.
    st.global_keys = Value(kept);
  } else {
    st.global_keys = st.saved_global_keys.is_array() ? st.saved_global_keys : Value(xb::make_array());
    st.saved_global_keys = Value();
  }
  st.global_keys_on = *on;
  return previous;
}

// The result refers to the live array, which is how H_SETGLOBALKEY changes the list through it.
// Switching the global keys replaces that array, so a value kept across a switch is out of date.
Value global_keys() { return ui_state().global_keys; }

bool add_exit_key_if_missing(const Window& w, int code, const std::string& help, const Value& action) {
  const Value list = w.exit_keys();
  // An entry already there is left as it is, in contrast to SETXKEY, so a default added late does
  // not displace a window's own key.
  if (find_key(list, code).valid()) return false;
  list.arr().items.push_back(Key::make(Value(code), help, action).value());
  return true;
}

void remove_key(const Value& list, int code) {
  if (!list.deref().is_array()) return;
  // Every entry with the code goes, where SETXKEY without an action deletes just the first.
  std::erase_if(list.deref().arr().items, [code](const Value& v) {
    const Key k(v);
    return k.has_code() && k.code() == code;
  });
}

Value copy_keys(const Value& list) {
  auto out = xb::make_array();
  for (std::size_t i = 1; i <= length(list); ++i) out->items.push_back(Key(element(list, i)).copy().value());
  return Value(out);
}

}  // namespace ui
