/*
 * Collects the keys of a window and of the global list and shows them either as message pages or
 * as a menu whose chosen key is carried out. The page and the menu draw on the same collection, so
 * they offer the same keys in the same order, and keys without a help text appear in neither. An
 * argument that is not a window record stands for the active window. The Shift F1 action joins the
 * two pages and passes them to the help index.
 */
#include "framework/ui/key_help.h"

#include "framework/ui/drivers.h"
#include "framework/ui/help_index.h"
#include "framework/ui/keys.h"
#include "framework/ui/message_window.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/state.h"
#include "framework/ui/window.h"
#include "xbase/term/keys.h"

namespace ui {

namespace {

constexpr int kShiftF1 = -10;

Window window_or_active(const Value& w) { return Window(w.deref().is_array() ? w.deref() : active_window()); }

// The keys of the F-key page and menu: the global keys that no function key
// of the window shadows, then the window's own function keys.
std::vector<Key> function_keys_of(const Window& w) {
  std::vector<Key> keys;
  const Value own = w.at(Window::kFuncKeys);
  const Value globals = global_keys();
  for (std::size_t i = 1; i <= length(globals); ++i) {
    const Key k(element(globals, i));
    if (!k.has_code() || !find_key(own, k.code()).valid()) keys.push_back(k);
  }
  for (std::size_t i = 1; i <= length(own); ++i) keys.push_back(Key(element(own, i)));
  return keys;
}

// Function and global keys do not run while the F-key menu offers them.
class FunctionKeysOff {
 public:
  // The earlier value is saved and put back, not simply set to true, so a menu opened while the
  // keys were already off leaves them off. The destructor also restores it when an exception
  // leaves the block. Copies are forbidden because each would restore the switch again at its own
  // end.
  FunctionKeysOff() : was_(ui_state().function_keys_enabled) { ui_state().function_keys_enabled = false; }
  ~FunctionKeysOff() { ui_state().function_keys_enabled = was_; }
  FunctionKeysOff(const FunctionKeysOff&) = delete;
  FunctionKeysOff& operator=(const FunctionKeysOff&) = delete;

 private:
  bool was_;
};

Value key_page(const char* title, const std::vector<Key>& keys) {
  auto lines = xb::make_array();
  for (const Key& k : keys) {
    // An empty help text is how a key stays out of the page, as the mouse exit keys added in H_FX
    // do.
    if (!k.help().empty()) lines->items.emplace_back(k.help());
  }
  // NIL instead of an empty window lets the help index leave the page out.
  if (lines->items.empty()) return Value();
  Window page(H_NEWMESSAGE("O", Value(), Value(), Value(), Value(), Value(title), Value("HELP"), Value(lines)));
  remove_key(page.func_keys(), kShiftF1);
  return page.value();
}

}  // namespace

Value H_HLPEXITKEYS(const Value& value) {
  const Window w = window_or_active(value);
  std::vector<Key> keys;
  const Value exits = w.at(Window::kExitKeys);
  for (std::size_t i = 1; i <= length(exits); ++i) keys.push_back(Key(element(exits, i)));
  return key_page("Taste de iesire", keys);
}

Value H_HLPFUNCKEYS(const Value& value) { return key_page("Taste functionale", function_keys_of(window_or_active(value))); }

bool H_FX(const Value& value) {
  const Window w = window_or_active(value);
  auto commands = xb::make_array();
  for (const Key& k : function_keys_of(w)) {
    // Rows exist only for keys with a help text, so row numbers differ from positions in the key
    // list. The choice below is therefore looked up in the command list.
    if (k.help().empty()) continue;
    commands->items.push_back(H_NEWPCMD(Value(k.help()), k.action(), Value(), k.code_value()));
  }
  const Value state = make_record({Value(1)});
  Window menu(H_NEWPULLDOWN("OF", Value(), Value(), Value(), Value(), Value("Taste functionale"), Value("HELP"),
                            Value(commands), state));
  menu.exit_keys().arr().items.push_back(
      Key::make(Value(xb::key::kEnter), "Enter      - Selectare optiune", returning(Value(true))).value());
  // A click ends the menu like Enter, unless the pull-down already has an exit key for that code,
  // which then stays in force.
  add_exit_key_if_missing(menu, xb::key::kLeftDown, "", returning(Value(true)));
  add_exit_key_if_missing(menu, xb::key::kLeftDouble, "", returning(Value(true)));
  Value result;
  {
    // The block ends before the chosen action is run, so function and global keys work again
    // inside a window that the action opens.
    FunctionKeysOff off;
    result = H_POPUPWINDOW(menu.value());
  }
  const int chosen = static_cast<int>(element(state, 1).num_or(0));
  // Leaving the menu without a true result runs nothing. The range test also covers a menu without
  // rows, where no number passes.
  if (!result.logical_or(false) || chosen < 1 || chosen > static_cast<int>(commands->items.size())) return false;
  // The action gets no arguments here, while run_key_action passes three.
  xb::eval(PCmd(commands->items[static_cast<std::size_t>(chosen - 1)]).action(), {});
  return true;
}

Value window_help_action(const std::string& kind) {
  // The kind is captured by value because the action outlives this call, and the window is the one
  // active at the key press.
  return native([kind](std::span<const Value>) {
    const Value w = active_window();
    const Value pages = make_record({H_HLPEXITKEYS(w), H_HLPFUNCKEYS(w)});
    show_help_index(pages, kind);
    return Value();
  });
}

}  // namespace ui
