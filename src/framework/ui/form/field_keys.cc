// The key loop of one field: each key read raw, function and global keys
// run here, the mouse, navigation, editing and typing.
#include "framework/ui/drivers.h"
#include "framework/ui/form/form.h"
#include "framework/ui/form/help.h"
#include "framework/ui/form/items.h"
#include "framework/ui/form/paste.h"
#include "framework/ui/form/run.h"
#include "framework/ui/form/state.h"
#include "framework/ui/input.h"
#include "framework/ui/key_help.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/state.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui::form {

namespace {

namespace k = xb::key;

constexpr const char* kAbandon = "ESC apasat => Abandon";

// The next key: a mouse event handed over by a multi-window set first (an
// exit key handed over that is not a click is dropped for a key read
// without waiting), else a key read raw, waiting.
int read_key(Window& w) {
  if (w.hand_over() == "A") {
    w.set_hand_over("");
    const int handed = w.last_key();
    if (!find_key(w.exit_keys(), handed).valid() || is_click(handed)) return handed;
    // The handed-over key is dropped and this read does not wait, so it may give 0, which the key
    // loop skips.
    return X_INKEY(std::nullopt);
  }
  return X_INKEY(0.0);
}

// The cursor cannot go on in the field: no position to type in, or typing
// filled it.
bool past_end(const xb::Get& g) { return !g.has_editable_position() || g.type_out(); }

// The editing keys passed to the GET as they are. The loop asks this after the actions and the
// moves, so a key that is also a function or exit key of the window never gets here.
bool is_edit_key(int key) {
  switch (key) {
    case k::kCtrlU:
    case k::kIns:
    case k::kRight:
    case k::kLeft:
    case k::kBackspace:
    case k::kDel:
    case k::kCtrlT:
    case k::kCtrlY:
      return true;
    default:
      return false;
  }
}

// The window's own key wins over a global one, but only if it has an action: an own entry without
// one lets the global key run. An invalid Key means neither applies.
Key function_or_global_key(const Window& w, int key) {
  const Key own = find_key(w.func_keys(), key);
  if (own.valid() && own.has_action()) return own;
  const Key global = find_key(global_keys(), key);
  if (global.valid() && global.has_action()) return global;
  return Key(Value());
}

// The block handed to H_MOVEWINDOW: it takes the window and the row and column deltas and shifts
// the GETs by them. With fewer than three arguments it moves nothing and gives false.
Value moved_block() {
  return native([](std::span<const Value> a) {
    return a.size() >= 3 ? Value(GET_MOVE_RC(a[0], static_cast<int>(a[1].num_or(0)), static_cast<int>(a[2].num_or(0))))
                         : Value(false);
  });
}

// One visit of a field: from the focus until the field is left.
class FieldVisit {
 public:
  // The index must name a GET: the result of get_at is dereferenced at once, so a say item or an
  // index out of range is not allowed here.
  FieldVisit(FormRun& run, int index)
      : run_(run), w_(run.w), index_(index), g_(*get_at(run.items, index)), st_(form_state()) {}

  // The index of the field to go to next (0: the form ends).
  int run();

 private:
  bool leave(int plan);
  int next_index();
  // Each returns true when the field was left.
  bool action_key(const Key& action);
  bool abandon();
  bool click_on_field(int key);
  bool typed(int key);
  // The field a key moves to: an index, 0 to end, -1 when the key is no
  // move.
  int move_of(int key, const std::string& button);

  FormRun& run_;
  Window& w_;
  int index_;
  xb::Get& g_;
  FormState& st_;
  // Asks the loop to test past_end before reading a key. True at the start, so a field without an
  // editable position is left without waiting for input, and set again after a refused leave.
  bool check_end_ = true;
  Hover hover_;
};

// Tries to leave for the planned index (0 ends the form). When leave_field refuses, the visit goes
// on in the same field.
bool FieldVisit::leave(int plan) {
  if (leave_field(run_, index_, g_, plan)) return true;
  check_end_ = true;
  return false;
}

// The target is read from the window's state, not from the plan given to leave, because that slot
// is the one H_SETNEXTGET changes. A killed form gives 0 whatever was planned.
int FieldVisit::next_index() {
  g_.kill_focus();
  return st_.kill ? 0 : static_cast<int>(w_.data_at(1).num_or(0));
}

// The typed text is assigned first so that the action sees the current value, and the buffer is
// reloaded afterwards because the action may have changed the variable. An action that sets the
// kill flag ends the visit, whatever leave_field answers.
bool FieldVisit::action_key(const Key& action) {
  if (g_.changed()) g_.assign();
  run_key_action(action);
  g_.update_buffer();
  set_insert_cursor();
  if (!st_.kill) return false;
  leave_field(run_, index_, g_, 0);
  return true;
}

// Esc is recorded as the last key even when the close mark or the button was clicked. The edit is
// undone before the field is left, so the variable keeps its old value. Without an Esc exit key
// the ending stays as it was and escaped is false.
bool FieldVisit::abandon() {
  const Key esc = find_key(w_.exit_keys(), k::kEsc);
  w_.put(Window::kLastKey, Value(k::kEsc));
  run_.last_key = k::kEsc;
  H_MESWAR(kAbandon, 1.0);
  run_.help_back = false;
  g_.undo();
  st_.kill = true;
  if (esc.valid()) run_.ending = esc;
  run_.escaped = esc.valid();
  leave_field(run_, index_, g_, 0);
  return true;
}

bool FieldVisit::click_on_field(int key) {
  xb::Keyboard& kb = xb::keyboard();
  const int target = field_at(run_.items, kb.mouse_row(), kb.mouse_col());
  if (target == 0) return false;
  bool left = false;
  if (target == index_) {
    restore_help_row(run_, g_);
    // Positions count from 1: a click in column 14 on a field starting in column 10 gives position
    // 5.
    g_.set_pos(kb.mouse_col() - g_.col + 1);
    g_.display();
  } else {
    // Kept for the visit of the clicked field, which turns it into a cursor position. It is
    // dropped when this field cannot be left, or a later visit would use a stale column.
    run_.click_col = kb.mouse_col();
    run_.forward = target > index_;
    left = leave(target);
    if (!left) {
      run_.click_col.reset();
      return false;
    }
  }
  // A right click also asks for help: F1 is queued and read once the clicked field is the current
  // one. A refused leave returns earlier and queues nothing.
  if (key == k::kRightDown) kb.put(k::kF1);
  return left;
}

bool FieldVisit::typed(int key) {
  g_.type(static_cast<unsigned char>(key));
  g_.display();
  if (g_.type_out() && !xb::rt().settings.confirm) {
    run_.forward = true;
    // In the last editable field the plan is the field itself, so filling it does not end the
    // form. With confirm on, a filled field waits for a key instead.
    return leave(index_ == st_.last ? index_ : forward_target(run_, index_));
  }
  restore_help_row(run_, g_);
  return false;
}

// The tests run in order, so the movement keys win over an exit key with the same code. 0 ends the
// form and -1 leaves the key to the later branches of the loop, so the caller must test for plan
// >= 0.
int FieldVisit::move_of(int key, const std::string& button) {
  if (key == k::kHome || button == "A") {
    run_.forward = true;
    return st_.first;
  }
  if (key == k::kEnd || button == "Z") {
    run_.forward = false;
    return st_.last;
  }
  if (key == k::kUp || key == k::kCtrlLeft || key == k::kWheelUp || button == "u") {
    run_.forward = false;
    return backward_target(run_, index_);
  }
  if (key == k::kDown || key == k::kCtrlRight || key == k::kWheelDown || button == "d") {
    run_.forward = true;
    return forward_target(run_, index_);
  }
  if (key == k::kEnter) {
    run_.forward = true;
    const Key enter = find_key(w_.exit_keys(), k::kEnter);
    // Enter ends the form only in the last editable field and only if it is an exit key; elsewhere
    // it moves on.
    if (index_ != st_.last || !enter.valid()) return forward_target(run_, index_);
    run_.ending = enter;
    return 0;
  }
  if (button == "S") {
    // The button ends the form with true from any field, with a key made here, so it does not
    // depend on the window's exit keys.
    run_.ending = Key::make(Value(k::kEnter), "", returning(Value(true)));
    return 0;
  }
  // A click on a bar button is excluded, since the button's own meaning must win over a mouse exit
  // key.
  if (const Key exit = find_key(w_.exit_keys(), key); exit.valid() && button.empty()) {
    if (k::is_mouse(key)) w_.set_hand_over("E");
    run_.ending = exit;
    return 0;
  }
  return -1;
}

int FieldVisit::run() {
  set_insert_cursor();
  g_.set_focus();
  run_.changed_in_visit = false;
  if (run_.click_col) {
    g_.set_pos(*run_.click_col - g_.col + 1);
    run_.click_col.reset();
    g_.display();
  }
  if (GetCargo::of(g_).status() == kInvalid) {
    show_error(run_, g_, std::nullopt);
  } else {
    run_.help_back = false;
    restore_help_row(run_, g_);
  }
  for (;;) {
    if (check_end_) {
      check_end_ = false;
      if (past_end(g_)) {
        // Past the last editable field the plan becomes 0: with the last at 5, a next field of 6
        // ends the form.
        const int next = next_field(run_.items, index_);
        if (leave_field(run_, index_, g_, next > st_.last ? 0 : next)) return next_index();
        continue;
      }
    }
    const int key = read_key(w_);
    if (key == 0) continue;
    w_.put(Window::kLastKey, Value(key));
    run_.last_key = key;
    const bool click = is_click(key);
    const std::string button = click ? bar_button_at_mouse(w_) : std::string();
    bool left = false;
    // The order of the branches ranks the meanings of a key: actions first, then abandoning,
    // buttons, clicks on fields and moves, with plain typing last.
    if (const Key action = function_or_global_key(w_, key); action.valid()) {
      left = action_key(action);
    } else if ((click && on_close_mark(w_)) || button == "x" ||
               (key == k::kEsc && find_key(w_.exit_keys(), k::kEsc).valid())) {
      left = abandon();
    } else if (button == "?") {
      form_help(w_.value());
    } else if (button == "h") {
      field_help(w_.value());
      g_.update_buffer();
    } else if (key == k::kCtrlV || button == "P") {
      if (!ui_state().linux_edition) paste_clipboard(g_);
    } else if ((click || key == k::kRightDown) && button.empty() && field_at(run_.items, xb::keyboard().mouse_row(),
                                                                              xb::keyboard().mouse_col()) != 0) {
      left = click_on_field(key);
    } else if (key == k::kLeftDown && H_MLEFTDOWN() && H_MOVERW(w_.value()) && !H_INMULTIWINDOWL(w_.value())) {
      H_MOVEWINDOW(w_.value(), moved_block());
      g_.display();
    } else if (button == "f") {
      // As for a key action: the edit is stored before the call and the buffer reloaded after it.
      if (g_.changed()) g_.assign();
      H_FX(w_.value());
      g_.update_buffer();
    } else if (const int plan = move_of(key, button); plan >= 0) {
      left = leave(plan);
    } else if (is_edit_key(key)) {
      restore_help_row(run_, g_);
      g_.apply_key(key);
    } else if (key == k::kMouseMove) {
      hover_.on_move(w_);
    } else if (key >= 32 && key <= (g_.mask().has('X') ? 255 : 127)) {
      // Codes above 127 are typed only where the mask has "X": 200 is accepted there and ignored
      // elsewhere.
      left = typed(key);
    }
    if (left) return next_index();
  }
}

}  // namespace

int edit_field(FormRun& run, int index) { return FieldVisit(run, index).run(); }

}  // namespace ui::form
