/*
 * Runs windows on behalf of a caller: each driver deactivates the current window, creates or
 * activates its own, runs it, and hands activity back through reactivate. The begin/end pair
 * splits that sequence over two calls and keeps the suspended window on a stack in the shared UI
 * state. The multi-window driver loops over its members, choosing the next one from the last key
 * or click of the one that just ran. Its list stays on a second shared stack for the length of the
 * run, which is how H_INMULTIWINDOWL can answer.
 */
#include "framework/ui/drivers.h"

#include "framework/ui/keys.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/state.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"

namespace ui {

namespace {

constexpr const char* kTabHelp = "Tab        - Salt la fereastra urmatoare";
constexpr const char* kShiftTabHelp = "Shift Tab  - Salt la fereastra precedenta";

bool given(const Value& w) { return w.deref().is_array(); }

// When no window was active there is no array to restore, and nothing is activated.
void reactivate(const Value& suspended) {
  if (given(suspended)) H_ACTWINDOW(suspended);
}

// Windows are compared by identity, not by content: two separate arrays with equal elements do not
// match.
bool same_or_both_nil(const Value& a, const Value& b) {
  if (!given(a) && !given(b)) return true;
  return given(a) && a.deref().same_shared(b.deref());
}

// Keeps a multi-window set on the stack of running sets for a scope.
class RunningSet {
 public:
  // The depth is taken before the push, so the destructor cuts the stack back to where it stood,
  // also when an error leaves the run.
  explicit RunningSet(const Value& list) : depth_(ui_state().multi_sets.size()) {
    ui_state().multi_sets.push_back(list);
  }
  ~RunningSet() { ui_state().multi_sets.resize(depth_); }
  RunningSet(const RunningSet&) = delete;
  RunningSet& operator=(const RunningSet&) = delete;

 private:
  std::size_t depth_;
};

struct Member {
  Value window;
  bool added_tab = false;
  bool added_shift_tab = false;
  bool inactive() const { return Window(window).has('I'); }
};

// The next member without "I" after `from` (before it when `step` is -1),
// wrapping when asked; 0 when there is none.
std::size_t next_member(const std::vector<Member>& members, std::size_t from, int step, bool wrap) {
  const std::size_t n = members.size();
  std::size_t i = from;
  // At most n steps, so a list with only inactive members ends with 0. When wrapping, the last
  // step lands on `from` itself, so a lone active member is returned as its own successor.
  for (std::size_t tries = 0; tries < n; ++tries) {
    if (step > 0) {
      if (i == n) {
        if (!wrap) return 0;
        i = 1;
      } else {
        ++i;
      }
    } else {
      i = i == 1 ? n : i - 1;
    }
    if (!members[i - 1].inactive()) return i;
  }
  return 0;
}

}  // namespace

Value popup(const Value& w, const Value& background, bool wait_message) {
  xb::CallFrame frame("H_POPUPWINDOW");
  // The suspended window is held in a local for the whole run, so pop-ups can nest, each restoring
  // its own caller.
  const Value suspended = H_DEACTWINDOW(false, !wait_message);
  if (given(background)) H_CREATEWINDOW(background);
  H_CREATEWINDOW(w);
  H_ACTWINDOW(w);
  const Value result = H_RUNWINDOW();
  H_DEACTWINDOW(true, !wait_message);
  H_DESTROYWINDOW(w);
  if (given(background)) H_DESTROYWINDOW(background);
  reactivate(suspended);
  return result;
}

Value H_POPUPWINDOW(const Value& w, const Value& background) { return popup(w, background, true); }

void H_BEGWINDOW(const Value& w, const Value& background) {
  xb::CallFrame frame("H_BEGWINDOW");
  const Value suspended = H_DEACTWINDOW();
  // H_ENDWINDOW compares both windows with this entry and takes the suspended one from it.
  ui_state().begin_stack.push_back(BeginEntry{w, background, suspended});
  if (given(background)) H_CREATEWINDOW(background);
  if (given(w)) {
    H_CREATEWINDOW(w);
    H_ACTWINDOW(w);
  }
}

void H_ENDWINDOW(const Value& w, const Value& background) {
  xb::CallFrame frame("H_ENDWINDOW");
  auto& stack = ui_state().begin_stack;
  // The check comes before anything is popped or destroyed. An omitted window matches only an
  // omitted one.
  if (stack.empty() || !same_or_both_nil(stack.back().window, w) ||
      !same_or_both_nil(stack.back().background, background)) {
    misuse("Secventa h_BegWindow, h_EndWindow eronata !");
  }
  // Copied out first, since pop_back destroys the entry.
  const Value suspended = stack.back().suspended;
  stack.pop_back();
  if (given(w)) {
    // The code between begin and end may already have deactivated the window, so its state is
    // asked for here.
    if (Window(w).life() == kActive) H_DEACTWINDOW(true);
    H_DESTROYWINDOW(w);
  }
  if (given(background)) H_DESTROYWINDOW(background);
  reactivate(suspended);
}

// The members keep the very values given to H_BEGWINDOW, so the destructor passes the pair that
// the identity check expects.
BegunWindow::BegunWindow(Value w, Value background) : w_(std::move(w)), background_(std::move(background)) {
  H_BEGWINDOW(w_, background_);
}

BegunWindow::~BegunWindow() {
  // An exception that escaped a destructor would end the program, so none may leave here.
  try {
    H_ENDWINDOW(w_, background_);
  } catch (...) {
    // Already on the way out of an error: the window stays where it is.
  }
}

Value H_EXECWINDOW(const Value& w) {
  xb::CallFrame frame("H_EXECWINDOW");
  const Value suspended = H_DEACTWINDOW();
  H_ACTWINDOW(w);
  const Value result = H_RUNWINDOW();
  H_DEACTWINDOW(true);
  reactivate(suspended);
  return result;
}

Value H_MULTIWINDOW(const Value& windows, const Value& background, const Value& start, const Value& end_block) {
  xb::CallFrame frame("H_MULTIWINDOW");
  const Value list = windows.deref();
  std::vector<Member> members;
  for (std::size_t i = 1; i <= length(list); ++i) members.push_back(Member{element(list, i)});
  RunningSet running(list);
  const std::size_t n = members.size();
  // Positions count from 1, and a start that is missing or below 1 means the first member. A start
  // of 9 among 3 members becomes 3; an empty list gives 0, which skips the run loop.
  std::size_t current = start.is_number() && start.num() >= 1 ? static_cast<std::size_t>(start.num()) : 1;
  if (current > n) current = n;

  const Value suspended = H_DEACTWINDOW();
  if (given(background)) H_CREATEWINDOW(background);

  std::size_t active_members = 0;
  for (const Member& m : members) active_members += m.inactive() ? 0 : 1;
  for (Member& m : members) {
    Window w(m.window);
    // Asked before any key is added, so that a window's own Tab keys are kept. Kind 'e' is treated
    // as having Tab already.
    const bool has_tab = find_key(w.exit_keys(), xb::key::kTab).valid() || w.kind() == 'e';
    const bool has_shift_tab = find_key(w.exit_keys(), xb::key::kShiftTab).valid();
    // With one active member there is nowhere to go, so Tab is not taken over.
    if (active_members > 1) {
      // The flag remembers whether the key was added here, so the clean-up removes only such keys.
      if (!has_tab) m.added_tab = add_exit_key_if_missing(w, xb::key::kTab, kTabHelp, returning(Value(true)));
      if (!has_shift_tab) {
        m.added_shift_tab = add_exit_key_if_missing(w, xb::key::kShiftTab, kShiftTabHelp, returning(Value(true)));
      }
    }
    // A click must end the member's run for the loop below to look for the window under the mouse.
    // The action gives true because false would end the whole set.
    add_exit_key_if_missing(w, xb::key::kLeftDown, "", returning(Value(true)));
    add_exit_key_if_missing(w, xb::key::kLeftDouble, "", returning(Value(true)));
    H_CREATEWINDOW(m.window);
  }

  Value result;
  std::size_t last = 0;
  // A start on an inactive member moves on to the next active one, or to 0 when there is none.
  if (n > 0 && members[current - 1].inactive()) current = next_member(members, current, 1, true);
  while (current != 0) {
    Window w(members[current - 1].window);
    H_ACTWINDOW(w.value());
    result = H_RUNWINDOW();
    H_DEACTWINDOW(true);
    last = current;
    const int key = w.last_key();
    // A logical false ends the set whatever the key was; other results leave the decision to the
    // last key.
    if (result.is_logical() && !result.logical()) break;
    if (key == xb::key::kEnter) {
      current = next_member(members, current, 1, false);
    } else if (key == xb::key::kTab || key == xb::key::kShiftTab) {
      const std::size_t next = next_member(members, current, key == xb::key::kTab ? 1 : -1, true);
      // Coming back to the same member means there is no other active one, and the set ends.
      current = next == current ? 0 : next;
    } else if (key == xb::key::kLeftDown || key == xb::key::kLeftDouble) {
      std::size_t other = 0;
      for (std::size_t i = 1; i <= n && other == 0; ++i) {
        // The first match in list order wins; inactive members cannot be clicked into.
        if (i != current && !members[i - 1].inactive() && H_MOVERW(members[i - 1].window)) other = i;
      }
      if (other != 0) {
        Window target(members[other - 1].window);
        if (on_close_mark(target)) break;
        // The target receives the click through its hand-over mark and last key before the next
        // turn activates it.
        target.set_hand_over("A");
        target.put(Window::kLastKey, Value(key));
        current = other;
      } else if (H_MOVERW(w.value()) && item_at_mouse(w) == 0) {
        H_BEEPKEY(false);
      } else {
        break;
      }
    } else {
      break;
    }
  }

  // The block's value replaces the result. If no member ran, it receives index 0 and an empty
  // result.
  if (end_block.is_block()) result = xb::eval(end_block, {Value(static_cast<int>(last)), result});
  for (Member& m : members) {
    H_DESTROYWINDOW(m.window);
    Window w(m.window);
    if (m.added_tab) remove_key(w.exit_keys(), xb::key::kTab);
    if (m.added_shift_tab) remove_key(w.exit_keys(), xb::key::kShiftTab);
  }
  if (given(background)) H_DESTROYWINDOW(background);
  reactivate(suspended);
  return result;
}

// Nested sets are all on the stack, so a member of an outer set is found as well.
bool H_INMULTIWINDOWL(const Value& w) {
  const Window self(w);
  for (const Value& set : ui_state().multi_sets) {
    for (std::size_t i = 1; i <= length(set); ++i) {
      if (self.same(element(set, i))) return true;
    }
  }
  return false;
}

}  // namespace ui
