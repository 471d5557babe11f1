#include "framework/ui/browse/file_menu.h"

#include <optional>
#include <vector>

#include "framework/ui/browse/browse_help.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/mouse.h"
#include "framework/ui/records.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace ui::browse {

namespace {

using xb::Value;

constexpr int kShiftF1 = -10;

bool given(const Value& w) { return w.deref().is_array(); }

// The key that ended one window's run goes to the other: a mouse event as
// hand-over "A" (slots 35 and 25), any other key into the keyboard buffer.
void hand_key(Window& to, int key) {
  if (key == 0) return;
  if (xb::key::is_mouse(key)) {
    to.set_hand_over("A");
    to.put(Window::kLastKey, Value(key));
  } else {
    xb::keyboard().put(key);
  }
}

Value run_one(Window& w) {
  H_ACTWINDOW(w.value());
  const Value result = H_RUNWINDOW();
  H_DEACTWINDOW(false, true);
  return result;
}

// Keeps H_DOCOPEL "filemenu" for the life of the window pair.
class MenuContext {
 public:
  MenuContext(const Window& browse, const Window& bar) {
    const bool keeps = xb::rt().vars.get("H_DOCOPEL").str_or() == "uimprim" && browse.has('K') && bar.has('K');
    if (keeps) return;
    frame_.emplace();
    frame_->declare("H_DOCOPEL", Value("filemenu"));
  }

 private:
  std::optional<xb::PrivateFrame> frame_;
};

// The browse and the bar point at each other while they run as a pair; the
// links are cut on every way out (an exception included), or each would
// keep the other alive.
class Pairing {
 public:
  Pairing(const Window& browse, const Window& bar) : browse_(browse), bar_(bar) {
    const Value browse_value = browse_.value();
    attach_bar(bar_.value(), browse_value, Value(xb::make_block([browse_value](std::span<const Value>) {
                 return Value(complete_repaint(browse_value));
               })));
    run_under_menu(browse_.value(), bar_.value());
    if (Key help = find_key(bar_.func_keys(), kShiftF1); help.valid()) {
      bar_help_ = help.action();
      help.set_action(file_menu_help_action(browse_.value()));
    }
  }
  ~Pairing() {
    run_under_menu(browse_.value(), Value(false));
    attach_bar(bar_.value(), Value(), Value());
    if (Key help = find_key(bar_.func_keys(), kShiftF1); help.valid()) help.set_action(bar_help_);
  }
  Pairing(const Pairing&) = delete;
  Pairing& operator=(const Pairing&) = delete;

 private:
  const Window& browse_;
  const Window& bar_;
  Value bar_help_;  // the bar's own Shift F1 action
};

// The windows H_FILEMENU creates, destroyed in reverse order on every way
// out (an active one deactivated first), and the caller's window made
// active again when none is.
class CreatedWindows {
 public:
  explicit CreatedWindows(Value suspended) : suspended_(std::move(suspended)) {}
  CreatedWindows(const CreatedWindows&) = delete;
  CreatedWindows& operator=(const CreatedWindows&) = delete;
  ~CreatedWindows() {
    try {
      for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        const Window w(*it);
        if (w.life() == kActive) H_DEACTWINDOW(false, true);
        if (w.life() == kCreated) H_DESTROYWINDOW(*it);
      }
      if (given(suspended_) && !window_is_active()) H_ACTWINDOW(suspended_);
    } catch (...) {
      // Already on the way out of an error: what could not be put back stays.
    }
  }
  void create(const Value& w) {
    H_CREATEWINDOW(w);
    windows_.push_back(w);
  }

 private:
  Value suspended_;
  std::vector<Value> windows_;
};

}  // namespace

Value H_FILEMENU(const Value& browse_value, const Value& bar_value, const Value& background) {
  xb::CallFrame call("H_FILEMENU");
  Window browse(browse_value);
  Window bar(bar_value);
  MenuContext context(browse, bar);
  CreatedWindows created(H_DEACTWINDOW());
  if (given(background)) created.create(background);
  if (!browse.has('^') && !browse.has('*')) browse.put(Window::kType, Value(browse.type() + "*"));
  Pairing pairing(browse, bar);
  created.create(bar.value());
  if (H_MPRESENT()) bar.put(Window::kHelpRow, Value(""));
  created.create(browse.value());

  Value result;
  for (;;) {
    result = run_one(bar);
    if (find_key(bar.exit_keys(), bar.last_key()).valid() || (result.is_logical() && !result.logical())) break;
    hand_key(browse, bar.last_key());
    if (!H_MPRESENT()) browse.put(Window::kHelpRow, bar.at(Window::kHelpRow));
    result = run_one(browse);
    const int key = browse.last_key();
    if (key != xb::key::kEnter && find_key(browse.exit_keys(), key).valid()) break;
    if (is_click(key) && (bar_button_at_mouse(browse) == "x" || on_close_mark(browse))) break;
    hand_key(bar, key);
  }
  return result;
}

}  // namespace ui::browse
