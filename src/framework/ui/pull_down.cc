/*
 * Runs a list of commands in a window, either as a pull-down or as a one-row button column that
 * paints no commands. command_window builds the record for both and attaches run; geometry or
 * button_geometry sets the rectangle and kind data, and paint, for pull-downs, draws the rows and
 * registers mouse zones. The current command lives in the first state element, which run reads
 * again after an action. If an exit key is bound to Enter, run leaves with that key's action;
 * otherwise it evaluates the chosen command's own action and stays open.
 */
#include "framework/ui/pull_down.h"

#include <algorithm>

#include "framework/ui/help_index.h"
#include "framework/ui/input.h"
#include "framework/ui/key_help.h"
#include "framework/ui/keys.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/palette.h"
#include "framework/ui/text.h"
#include "framework/ui/window.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui {

namespace {

constexpr const char* kEscBack = "Esc        - Revenire fara selectie";
constexpr const char* kEscPlain = "Esc        - Revenire";
constexpr const char* kHelpRow = "Shift F1-ajutor, ENTER-acceptare, ESC-revenire";

// Kind data: {command column, first command row, owning menu bar}.
int command_column(const Window& w) { return static_cast<int>(w.data_at(1).num_or(w.left() + 1)); }
int first_row(const Window& w) { return static_cast<int>(w.data_at(2).num_or(w.top() + 1)); }

bool separator_at(const Value& commands, int i) { return PCmd(element(commands, static_cast<std::size_t>(i))).separator(); }

// The first (or last) command that is not a separator; 0 when none.
int end_command(const Value& commands, bool first) {
  const int count = static_cast<int>(length(commands));
  for (int n = 1; n <= count; ++n) {
    // For {separator, A, B, separator} the search from the front gives 2, and the search from the
    // back tries 4, then gives 3.
    const int i = first ? n : count + 1 - n;
    if (!separator_at(commands, i)) return i;
  }
  return 0;
}

// Gives each command one row, plus two rows, and two more for a title; the bottom given by the
// caller is overwritten. Five commands with a title take 5 + 2 + 2 = 9 rows, and with top 3 the
// first command lands on row 3 + 1 + 2 = 6.
Value geometry(std::span<const Value> args) {
  Window w(args[0]);
  const xb::Screen& s = xb::screen();
  const Value commands = w.items();
  const int count = static_cast<int>(length(commands));
  const bool titled = !w.title().empty();
  const int height = count + 2 + (titled ? 2 : 0);
  int top = w.at(Window::kTop).is_number() ? w.top() : (s.max_row() - height) / 2;
  top = std::max(top, 0);
  std::size_t longest = w.title().size();
  for (int i = 1; i <= count; ++i) {
    longest = std::max(longest, PCmd(element(commands, static_cast<std::size_t>(i))).text().size());
  }
  const int width = static_cast<int>(longest) + 4;
  const bool has_left = w.at(Window::kLeft).is_number(), has_right = w.at(Window::kRight).is_number();
  // A given left wins, then a given right edge, then centring: right 79 with width 14 puts left at
  // 79 - 14 + 1 = 66.
  int left = has_left ? w.left() : has_right ? w.right() - width + 1 : (s.max_col() - width) / 2;
  left = std::max(left, 0);
  w.set_rect(top, left, top + height - 1, left + width - 1);
  w.set_data_at(1, Value(left + 1));
  w.set_data_at(2, Value(top + 1 + (titled ? 2 : 0)));
  w.set_state_at(1, Value(clamp_index(w.state_at(1), static_cast<std::size_t>(count))));
  if (!find_key(w.exit_keys(), xb::key::kEsc).valid()) {
    // A caller that removed Esc still gets a way out, with an empty result.
    w.exit_keys().arr().items.push_back(Key::make(Value(xb::key::kEsc), kEscPlain, returning(Value())).value());
  }
  return Value();
}

// The button column: one row at the given top (default half the screen
// height), as wide and placed as a pull-down; its commands are not painted.
Value button_geometry(std::span<const Value> args) {
  Window w(args[0]);
  const xb::Screen& s = xb::screen();
  const int top = std::max(w.at(Window::kTop).is_number() ? w.top() : s.max_row() / 2, 0);
  // Top is set first so that geometry finds a number and does not centre the full list of
  // commands. geometry still works out the width, the state and the Esc key; the set_rect after it
  // flattens the window back to one row.
  w.put(Window::kTop, Value(top));
  w.put(Window::kBottom, Value(top));
  geometry(args);
  w.set_rect(top, w.left(), top, w.right());
  return Value();
}

void paint_command(const Window& w, int i, bool current) {
  // A button column's single row holds no command rows.
  const int row = first_row(w) + i - 1;
  if (row >= w.bottom()) return;
  xb::Screen& s = xb::screen();
  const PCmd cmd(element(w.items(), static_cast<std::size_t>(i)));
  const int slot = H_SETCOLOR(current ? kSelected : kNormal);
  // With a longest text of 10 the window is 14 wide and the padded row 12, so this blank and at
  // least one at the end surround the text.
  std::string text(1, ' ');
  text += cmd.text();
  s.put(row, command_column(w), H_PADR(Value(text), w.right() - w.left() - 1), s.attr());
  H_SETCOLOR(slot);
}

Value paint(std::span<const Value> args) {
  Window w(args[0]);
  w.put(Window::kZones, Value(xb::make_array()));
  const Value commands = w.items();
  const int count = static_cast<int>(length(commands));
  const int current = clamp_index(w.state_at(1), static_cast<std::size_t>(count));
  auto& zones = w.zones().arr().items;
  for (int i = 1; i <= count; ++i) {
    paint_command(w, i, i == current);
    const int row = first_row(w) + i - 1;
    zones.push_back(MouseZone::make("M", row, w.left() + 1, row, w.right() - 1, Value(i)).value());
  }
  add_close_mark_zone(w);
  const Key enter = find_key(w.exit_keys(), xb::key::kEnter);
  if (enter.valid()) {
    // These mouse keys get Enter's action, so a click on a command can leave run just as Enter
    // does. Without an Enter exit key nothing is bound here, and run evaluates the clicked command
    // itself.
    add_exit_key_if_missing(w, xb::key::kLeftDouble, "", enter.action());
    add_exit_key_if_missing(w, xb::key::kLeftDown, "", enter.action());
  }
  if (w.has('F')) {
    add_bar_buttons(w, {{"x", "Esc"}});
  } else {
    add_bar_buttons(w, {{"?", "Help"}, {"f", "Fx"}, {"x", "Esc"}});
  }
  if (w.at(Window::kHelpRow).is_nil()) w.put(Window::kHelpRow, Value(kHelpRow));
  return Value();
}

// A mouse event on something the run hands back to its caller: one of its
// commands, another member of the running multi-window set, or the bar that
// owns it.
bool event_for_caller(const Window& w) {
  if (item_at_mouse(w) != 0) return true;
  if (H_MMWIN(Value(), w.value()) != 0) return true;
  const Value owner = w.data_at(3);
  return owner.is_array() && H_MZONE(owner, "").has_value();
}

// A click on the close mark or on the Esc button does what the Esc key
// does: a pull-down dropped from a bar carries the bar's Esc (on the main
// menu, the question whether to end the program).
Value as_esc_key(Window& w) {
  // Replaces the mouse key as the last key, so whoever reads it from the window afterwards finds
  // Esc.
  w.put(Window::kLastKey, Value(xb::key::kEsc));
  const Key esc = find_key(w.exit_keys(), xb::key::kEsc);
  return esc.valid() ? xb::eval(esc.action(), {}) : Value(false);
}

Value run(std::span<const Value> args) {
  Window w(args[0]);
  DocContext doc(w, "wpulld");
  const Value commands = w.items();
  const int count = static_cast<int>(length(commands));
  if (count == 0) {
    H_BEEPKEY(false);
    return Value(false);
  }
  Hover hover;
  bool first_key = true;
  for (;;) {
    const int key = H_INKEY(0.0);
    // Shortcuts are matched only against the first key read after run starts. Whatever that key
    // is, a mouse move included, it uses up the chance.
    const bool shortcuts = first_key;
    first_key = false;
    int current = clamp_index(w.state_at(1), static_cast<std::size_t>(count));
    const int shown = current;
    const Key exit = find_key(w.exit_keys(), key);
    const int under_mouse = xb::key::is_mouse(key) ? item_at_mouse(w) : 0;
    int shortcut = 0;
    if (shortcuts) {
      for (int i = 1; i <= count && shortcut == 0; ++i) {
        const Value& code = PCmd(element(commands, static_cast<std::size_t>(i))).shortcut();
        if (code.is_number() && static_cast<int>(code.num()) == key) shortcut = i;
      }
    }
    const std::string button = is_click(key) ? bar_button_at_mouse(w) : std::string();

    if (key == xb::key::kMouseMove && under_mouse != 0 && !separator_at(commands, under_mouse)) {
      current = under_mouse;
    } else if (shortcut != 0) {
      current = shortcut;
      // Queuing Enter sends the shortcut down the same path as a key press: this turn highlights
      // the command, and the next one evaluates it or leaves by the exit key.
      xb::keyboard().put(xb::key::kEnter);
    } else if (key == xb::key::kDown || key == xb::key::kUp) {
      const int next = next_command(commands, current, key == xb::key::kDown ? 1 : -1);
      if (next == 0) {
        H_BEEPKEY(false);
      } else {
        current = next;
      }
    } else if (key == xb::key::kHome || key == xb::key::kEnd) {
      if (const int found = end_command(commands, key == xb::key::kHome)) current = found;
    } else if ((key == xb::key::kEnter || (is_click(key) && under_mouse != 0)) && !exit.valid()) {
      if (under_mouse != 0) current = under_mouse;
      // State and highlight are brought up to date before the action runs, since the action may
      // work with the current command or move it.
      w.set_state_at(1, Value(current));
      if (current != shown) {
        paint_command(w, shown, false);
        paint_command(w, current, true);
      }
      xb::eval(PCmd(element(commands, static_cast<std::size_t>(current))).action(), {});
      // The pull-down stays open: the browse of its bar, which the action
      // may have changed (an add), is brought up to date beneath it.
      if (const Window owner(w.data_at(3)); owner.valid() && bar_is_attached(owner)) {
        repaint_under(w.value(), [&owner] { repaint_attached_browse(owner); });
      }
      const int after = clamp_index(w.state_at(1), static_cast<std::size_t>(count));
      if (after != current) {
        paint_command(w, current, false);
        paint_command(w, after, true);
      }
      // Skips the common update at the end of the loop, which would overwrite the state left by
      // the action with the older `current`.
      continue;
    } else if (is_click(key) && (on_close_mark(w) || button == "x")) {
      return as_esc_key(w);
    } else if (button == "f") {
      H_FX(w.value());
    } else if (button == "?") {
      H_HLPMENU(w.value());
    } else if (exit.valid() && (!xb::key::is_mouse(key) || event_for_caller(w))) {
      if (xb::key::is_mouse(key)) {
        w.set_hand_over("E");
        // This is 0 when the event belongs to another window of the set or to the owning bar. The
        // state then holds 0, and the repaint below is skipped.
        current = under_mouse;
      }
      w.set_state_at(1, Value(current));
      if (current != shown && current != 0) {
        paint_command(w, shown, false);
        paint_command(w, current, true);
      }
      return xb::eval(exit.action(), {});
    } else if (key == xb::key::kMouseMove) {
      hover.on_move(w);
    } else if (key != xb::key::kLeftDown) {
      H_BEEPKEY(false);
    }
    w.set_state_at(1, Value(current));
    if (current != shown) {
      paint_command(w, shown, false);
      paint_command(w, current, true);
    }
  }
}

}  // namespace

// Moves from `from` with wrapping and passes over separators: in {A, separator, B} a step down
// from 1 gives 3, and from 3 gives 1. Coming back to `from` means there is nothing else to choose
// and gives 0. The limit on tries ends the loop when `from` lies outside the list, such as 0, and
// all entries are separators.
int next_command(const Value& commands, int from, int step) {
  const int count = static_cast<int>(length(commands));
  int i = from;
  for (int tries = 0; tries < count; ++tries) {
    i = step > 0 ? (i >= count ? 1 : i + 1) : (i <= 1 ? count : i - 1);
    if (i == from) return 0;
    if (!separator_at(commands, i)) return i;
  }
  return 0;
}

Value H_NEWPCMD(const Value& text, const Value& action, const Value& reserved, const Value& shortcut) {
  return make_record({text, action, reserved, shortcut});
}

namespace {

// A window of commands run by the pull-down loop, of kind `kind` ("p" or
// "t"), with the given creation steps.
Window command_window(char kind, const std::string& type, const Value& top, const Value& left,
                      const Value& bottom, const Value& right, const Value& title, const Value& palette,
                      const Value& commands, const Value& state) {
  const std::string kind_type = type.find(kind) == std::string::npos ? type + kind : type;
  // A caller's own array serves as the state, so the chosen command can be read from it after the
  // run.
  const Value st = state.deref().is_array() ? state.deref() : make_record({Value(1)});
  Window w(H_NEWWINDOW(kind_type, top, left, bottom, right, title, palette, commands, st, native(run)));
  // Room for the three values is made here, before geometry fills the first two; the third is
  // where run looks for the owning bar.
  w.put(Window::kKindData, Value(xb::make_array(3)));
  Key(element(w.exit_keys(), 1)).set_help(kEscBack);
  Key(element(w.func_keys(), 1)).set_action(menu_help_action());
  return w;
}

}  // namespace

Value H_NEWPULLDOWN(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                    const Value& right, const Value& title, const Value& palette, const Value& commands,
                    const Value& state) {
  Window w = command_window('p', type, top, left, bottom, right, title, palette, commands, state);
  // geometry takes the first creation step because paint reads the rectangle and the row numbers
  // it stores.
  w.put(Window::kCreate1, native(geometry));
  w.put(Window::kCreate2, native(paint));
  return w.value();
}

Value H_NEWBUTTON(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                  const Value& right, const Value& title, const Value& palette, const Value& commands,
                  const Value& state) {
  Window w = command_window('t', type, top, left, bottom, right, title, palette, commands, state);
  // No paint step is set for this kind. When run calls paint_command, that returns at once,
  // because the first command row lies below the single-row window.
  w.put(Window::kCreate1, native(button_geometry));
  return w.value();
}

}  // namespace ui
