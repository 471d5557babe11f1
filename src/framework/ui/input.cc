/*
 * Reads keyboard and mouse events in three layers. The lowest drops button releases while holding
 * to a deadline, X_INKEY joins a press and a double click between two idle calls, and H_INKEY runs
 * key actions and loops until a code is left for its caller. The layers share the keyboard queue,
 * where an event read too early is put back, and the UI state, whose switch turns the action
 * lookup off.
 */
#include "framework/ui/input.h"
#include "xbase/blanks.h"

#include <algorithm>

#include "framework/ui/keys.h"
#include "framework/ui/messages.h"
#include "framework/ui/state.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui {

namespace {

constexpr double kDoubleClickWindow = 0.2;

// One event with the mask in force (or `mask`), left releases swallowed.
int read_event(std::optional<double> wait, int mask) {
  xb::Keyboard& kb = xb::keyboard();
  xb::Clock& clock = xb::rt().clock();
  // Only a positive wait gets a deadline; no wait and the endless wait 0 go to the keyboard as
  // they are.
  const bool timed = wait && *wait > 0;
  const double deadline = timed ? clock.monotonic() + *wait : 0;
  for (;;) {
    std::optional<double> w = wait;
    if (timed) {
      // A dropped release starts another read with the time left, so releases cannot stretch the
      // wait: with 0.2 seconds and a release after 0.15, 0.05 remain. Once nothing is left the
      // wait becomes nullopt, because 0 would wait for ever.
      const double left = deadline - clock.monotonic();
      w = left > 0 ? std::optional<double>(left) : std::nullopt;
    }
    const int code = kb.inkey(w, mask);
    if (code != xb::key::kLeftUp) return code;
  }
}

}  // namespace

int message_key() {
  for (;;) {
    const int key = H_INKEY(0.0);
    if (key != xb::key::kMouseMove && key != xb::key::kRightUp) return key;
  }
}

namespace {

Value read_var() {
  // READVAR is looked up first because the registry may not hold it; the action then gets an empty
  // field name.
  if (xb::rt().registry->find("READVAR")) return xb::call("READVAR", {});
  return Value("");
}

// Function and global key actions run so far.
unsigned long key_actions_count = 0;

}  // namespace

unsigned long key_actions_run() { return key_actions_count; }

void run_key_action(const Key& key) {
  // Counted before the action runs, so an action that asks for the count already finds itself in
  // it.
  ++key_actions_count;
  xb::eval(key.action(), {Value(xb::procname(1)), Value(xb::procline(1)), read_var()});
}

int X_INKEY(std::optional<double> wait, std::string_view options) {
  H_IDLE("<");
  int code = read_event(wait, -1);
  if (code == xb::key::kLeftDown && options.find('*') == std::string_view::npos) {
    // Mouse moves are masked out for the short second read. Otherwise a slight movement between
    // the two presses would end it, and the double click would arrive as a separate event after
    // the press.
    const int lowered = xb::rt().settings.event_mask & ~xb::key::kMaskMove;
    const int next = read_event(kDoubleClickWindow, lowered);
    if (next == xb::key::kLeftDouble) {
      code = next;
    } else if (next != 0) {
      xb::keyboard().unget(next);
    }
  }
  H_IDLE(">");
  return code;
}

int H_INKEY(std::optional<double> wait, std::string_view options) {
  xb::CallFrame frame("H_INKEY");
  const UiState& st = ui_state();
  Window reader(active_window());
  for (;;) {
    const int code = X_INKEY(wait, options);
    if (code == 0) return 0;
    // The code is stored before the key lookup, so an action finds its own key there. A wait that
    // ran out returns above and leaves the stored key as it was.
    if (reader.valid()) reader.put(Window::kLastKey, Value(code));
    if (st.function_keys_enabled) {
      const Key own = find_key(reader.at(Window::kFuncKeys), code);
      if (own.valid() && own.has_action()) {
        const Value& allowed = reader.at(Window::kFuncKeysAllowed);
        if (allowed.is_logical() && !allowed.logical()) {
          H_BEEPKEY(false);
        } else {
          run_key_action(own);
        }
        // A refused key is used up as well: neither the caller nor a global key of the same code
        // gets it.
        continue;
      }
      const Key global = find_key(global_keys(), code);
      if (global.valid() && global.has_action()) {
        run_key_action(global);
        continue;
      }
    }
    // With function keys switched off the lookup is skipped, and codes that have actions come back
    // to the caller like other keys.
    return code;
  }
}

bool H_IDLE(std::string_view) { return false; }

bool H_WATCHKEY(std::string_view text) { return text.empty() || text.front() != '?'; }

bool H_MLEFTDOWN() { return xb::keyboard().left_down(); }

std::string H_BUILD() {
  const Value v = xb::rt().registry->find("VERSION") ? xb::call("VERSION", {}) : Value("");
  const std::string text = v.str_or();
  std::string name = text, version;
  // The text is split at the first "1.": "Abc 1.2 x" gives the version "1.2" and the name "Abc ",
  // hence "Linux (Abc 1.2)", and what follows the version is dropped. Without "1." the whole text
  // is the name, and without a VERSION function the result is "Linux ()".
  if (const auto at = text.find("1."); at != std::string::npos) {
    const auto end = text.find(' ', at);
    version = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    name = text.substr(0, at);
  }
  std::string inside = xb::rtrim(name);
  if (!version.empty()) inside += (inside.empty() ? "" : " ") + version;
  return "Linux (" + inside + ")";
}

}  // namespace ui
