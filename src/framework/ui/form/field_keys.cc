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
    return X_INKEY(std::nullopt);
  }
  return X_INKEY(0.0);
}

// The cursor cannot go on in the field: no position to type in, or typing
// filled it.
bool past_end(const xb::Get& g) { return !g.has_editable_position() || g.type_out(); }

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

Key function_or_global_key(const Window& w, int key) {
  const Key own = find_key(w.func_keys(), key);
  if (own.valid() && own.has_action()) return own;
  const Key global = find_key(global_keys(), key);
  if (global.valid() && global.has_action()) return global;
  return Key(Value());
}

Value moved_block() {
  return native([](std::span<const Value> a) {
    return a.size() >= 3 ? Value(GET_MOVE_RC(a[0], static_cast<int>(a[1].num_or(0)), static_cast<int>(a[2].num_or(0))))
                         : Value(false);
  });
}

}  // namespace

int edit_field(FormRun& run, int index) {
  FormState& st = form_state();
  Window& w = run.w;
  xb::Get& g = *get_at(run.items, index);
  xb::Keyboard& kb = xb::keyboard();
  set_insert_cursor();
  g.set_focus();
  run.changed_in_visit = false;
  if (run.click_col) {
    g.set_pos(*run.click_col - g.col + 1);
    run.click_col.reset();
    g.display();
  }
  if (GetCargo::of(g).status() == kInvalid) {
    show_error(run, g, std::nullopt);
  } else {
    run.help_back = false;
    restore_help_row(run, g);
  }
  Hover hover;
  bool check_end = true;
  auto leave = [&](int plan) {
    if (leave_field(run, index, g, plan)) return true;
    check_end = true;
    return false;
  };
  auto next_index = [&] {
    g.kill_focus();
    return st.kill ? 0 : static_cast<int>(w.data_at(1).num_or(0));
  };
  for (;;) {
    if (check_end) {
      check_end = false;
      if (past_end(g)) {
        const int next = next_field(run.items, index);
        if (leave_field(run, index, g, next > st.last ? 0 : next)) return next_index();
        continue;
      }
    }
    const int key = read_key(w);
    if (key == 0) continue;
    w.put(Window::kLastKey, Value(key));
    run.last_key = key;

    if (const Key action = function_or_global_key(w, key); action.valid()) {
      if (g.changed()) g.assign();
      run_key_action(action);
      g.update_buffer();
      set_insert_cursor();
      if (st.kill) {
        leave_field(run, index, g, 0);
        return next_index();
      }
      continue;
    }

    const bool click = is_click(key);
    const std::string button = click ? bar_button_at_mouse(w) : std::string();
    const Key esc = find_key(w.exit_keys(), k::kEsc);
    if ((click && on_close_mark(w)) || button == "x" || (key == k::kEsc && esc.valid())) {
      w.put(Window::kLastKey, Value(k::kEsc));
      run.last_key = k::kEsc;
      H_MESWAR(kAbandon, 1.0);
      run.help_back = false;
      g.undo();
      st.kill = true;
      if (esc.valid()) run.ending = esc;
      run.escaped = esc.valid();
      leave_field(run, index, g, 0);
      return next_index();
    }
    if (button == "?") {
      form_help(w.value());
      continue;
    }
    if (button == "h") {
      field_help(w.value());
      g.update_buffer();
      continue;
    }
    if (key == k::kCtrlV || button == "P") {
      if (!ui_state().linux_edition) paste_clipboard(g);
      continue;
    }
    if ((click || key == k::kRightDown) && button.empty()) {
      if (const int target = field_at(run.items, kb.mouse_row(), kb.mouse_col())) {
        if (target == index) {
          restore_help_row(run, g);
          g.set_pos(kb.mouse_col() - g.col + 1);
          g.display();
        } else {
          run.click_col = kb.mouse_col();
          run.forward = target > index;
          if (!leave(target)) {
            run.click_col.reset();
            continue;
          }
        }
        if (key == k::kRightDown) kb.put(k::kF1);
        if (target != index) return next_index();
        continue;
      }
    }
    if (key == k::kLeftDown && H_MLEFTDOWN() && H_MOVERW(w.value()) && !H_INMULTIWINDOWL(w.value())) {
      H_MOVEWINDOW(w.value(), moved_block());
      g.display();
      continue;
    }

    int plan = -1;
    if (key == k::kHome || button == "A") {
      run.forward = true;
      plan = st.first;
    } else if (key == k::kEnd || button == "Z") {
      run.forward = false;
      plan = st.last;
    } else if (key == k::kUp || key == k::kCtrlLeft || key == k::kWheelUp || button == "u") {
      run.forward = false;
      plan = backward_target(run, index);
    } else if (key == k::kDown || key == k::kCtrlRight || key == k::kWheelDown || button == "d") {
      run.forward = true;
      plan = forward_target(run, index);
    } else if (key == k::kEnter) {
      run.forward = true;
      const Key enter = find_key(w.exit_keys(), k::kEnter);
      if (index == st.last && enter.valid()) {
        run.ending = enter;
        plan = 0;
      } else {
        plan = forward_target(run, index);
      }
    } else if (button == "S") {
      run.ending = Key::make(Value(k::kEnter), "", returning(Value(true)));
      plan = 0;
    } else if (button == "f") {
      if (g.changed()) g.assign();
      H_FX(w.value());
      g.update_buffer();
      continue;
    } else if (is_edit_key(key)) {
      restore_help_row(run, g);
      g.apply_key(key);
      continue;
    } else if (const Key exit = find_key(w.exit_keys(), key); exit.valid() && button.empty()) {
      if (k::is_mouse(key)) w.set_hand_over("E");
      run.ending = exit;
      plan = 0;
    } else if (key == k::kMouseMove) {
      hover.on_move(w);
      continue;
    } else if (key >= 32 && key <= (g.mask().has('X') ? 255 : 127)) {
      g.type(static_cast<unsigned char>(key));
      g.display();
      if (g.type_out() && !xb::rt().settings.confirm) {
        run.forward = true;
        plan = index == st.last ? index : forward_target(run, index);
      } else {
        restore_help_row(run, g);
        continue;
      }
    } else {
      continue;
    }
    if (leave(plan)) return next_index();
  }
}

}  // namespace ui::form
