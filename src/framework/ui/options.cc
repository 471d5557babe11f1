/*
 * Builds a question window: text lines over a row of buttons, sized to its content. H_NEWOPTIONS
 * attaches three callbacks to a window record: geometry fixes the rectangle, paint draws texts and
 * buttons and stores the button positions in the kind data, and run reads keys until an answer is
 * given. They share the window record, whose first state element is the number of the current
 * button. ask_options wraps this for callers with plain strings and reads the answer back from
 * that same state array.
 */
#include "framework/ui/options.h"

#include <algorithm>

#include "framework/ui/drivers.h"
#include "framework/ui/help_index.h"
#include "framework/ui/input.h"
#include "framework/ui/key_help.h"
#include "framework/ui/keys.h"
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

constexpr const char* kHelpRow = "Shift F1-ajutor, ENTER-acceptare, ESC-abandon";

Value lines_of(const Window& w) { return element(w.items(), 1); }
Value labels_of(const Window& w) { return element(w.items(), 2); }

// Kind data: {button row, {column of each button}}.
int button_row(const Window& w) { return static_cast<int>(w.data_at(1).num_or(0)); }
int button_col(const Window& w, int i) { return static_cast<int>(element(w.data_at(2), static_cast<std::size_t>(i)).num_or(0)); }

// Sizes the window from its content, so the bottom and right given by the caller are overwritten.
// Three lines with a title need 3 + 5 + 2 = 10 rows; on a screen whose last row is 24, an unset
// top becomes (24 - 10) / 2 = 7 and the bottom 16.
Value geometry(std::span<const Value> args) {
  Window w(args[0]);
  const xb::Screen& s = xb::screen();
  const Value lines = lines_of(w), labels = labels_of(w);
  w.set_state_at(1, Value(clamp_index(w.state_at(1), length(labels))));
  const bool titled = !w.title().empty();
  const int height = static_cast<int>(length(lines)) + 5 + (titled ? 2 : 0);
  std::size_t longest = w.title().size();
  for (std::size_t i = 1; i <= length(lines); ++i) longest = std::max(longest, element(lines, i).str_or().size());
  int buttons = 0;
  for (std::size_t i = 1; i <= length(labels); ++i) buttons += static_cast<int>(element(labels, i).str_or().size()) + 2;
  // Each label was counted with a gap of two columns after it, but the last needs none: "Da" and
  // "Nu" give 4 + 4 - 2 = 6.
  buttons -= 2;
  const int width = std::min(std::max(static_cast<int>(longest), buttons) + 4, s.max_col() + 1);
  const int top = std::max(w.at(Window::kTop).is_number() ? w.top() : (s.max_row() - height) / 2, 0);
  const int left = std::max(w.at(Window::kLeft).is_number() ? w.left() : (s.max_col() - width) / 2, 0);
  w.set_rect(top, left, top + height - 1, left + width - 1);
  return Value();
}

// Takes the position from the kind data, so paint must have stored it first. The former colour
// slot is put back, which lets run repaint single buttons without disturbing the colours in use.
void paint_button(const Window& w, int i, bool current) {
  xb::Screen& s = xb::screen();
  const int slot = H_SETCOLOR(current ? kSelected : kUnselected);
  s.put(button_row(w), button_col(w, i), element(labels_of(w), static_cast<std::size_t>(i)).str_or(), s.attr());
  H_SETCOLOR(slot);
}

Value paint(std::span<const Value> args) {
  Window w(args[0]);
  xb::Screen& s = xb::screen();
  w.put(Window::kZones, Value(xb::make_array()));
  const Value lines = lines_of(w), labels = labels_of(w);
  const int width = w.right() - w.left() + 1;
  const int first = w.num(Window::kOriginRow);
  const int slot = H_SETCOLOR(kNormal);
  for (std::size_t i = 1; i <= length(lines); ++i) {
    s.put(first + static_cast<int>(i) - 1, w.left() + 2, H_PADR(element(lines, i), width - 3), s.attr());
  }
  H_SETCOLOR(slot);
  int buttons = 0;
  for (std::size_t i = 1; i <= length(labels); ++i) buttons += static_cast<int>(element(labels, i).str_or().size()) + 2;
  buttons -= 2;
  const int row = first + static_cast<int>(length(lines)) + 1;
  // Centres the buttons: with left 10, width 20 and 6 columns of buttons the row starts at 10 +
  // (20 - 4 - 6) / 2 + 2 = 17, and the label after "Da" at 17 + 2 + 2 = 21.
  int col = w.left() + (width - 4 - buttons) / 2 + 2;
  auto columns = xb::make_array();
  auto& zones = w.zones().arr().items;
  for (std::size_t i = 1; i <= length(labels); ++i) {
    const int len = static_cast<int>(element(labels, i).str_or().size());
    columns->items.emplace_back(col);
    zones.push_back(MouseZone::make("M", row - 1, col, row + 1, col + len - 1, Value(static_cast<int>(i))).value());
    col += len + 2;
  }
  // Must come before the paint_button calls below, which take their positions from this record.
  w.put(Window::kKindData, make_record({Value(row), Value(columns)}));
  const int current = clamp_index(w.state_at(1), length(labels));
  for (std::size_t i = 1; i <= length(labels); ++i) paint_button(w, static_cast<int>(i), static_cast<int>(i) == current);
  add_close_mark_zone(w);
  add_bar_buttons(w, {{"?", "Help"}, {"f", "Fx"}, {"x", "Esc"}});
  w.put(Window::kHelpRow, Value(kHelpRow));
  return Value();
}

// Gives true for a clicked button, false for the close mark or the Esc button, and otherwise what
// the action of the matched exit key yields. The branches are tried in order, so with buttons
// present an arrow, Home or End moves the selection even if it is also an exit key.
Value run(std::span<const Value> args) {
  Window w(args[0]);
  DocContext doc(w, "wopt");
  const int count = static_cast<int>(length(labels_of(w)));
  // Keys typed before the dialog started are dropped, so they cannot answer the question.
  xb::keyboard().clear();
  Hover hover;
  for (;;) {
    const int key = next_loop_key(w);
    int current = clamp_index(w.state_at(1), static_cast<std::size_t>(count));
    const int shown = current;
    const int under_mouse = xb::key::is_mouse(key) ? item_at_mouse(w) : 0;
    const std::string button = is_click(key) ? bar_button_at_mouse(w) : std::string();
    const Key exit = find_key(w.exit_keys(), key);
    if (key == xb::key::kMouseMove && under_mouse != 0) {
      current = under_mouse;
    } else if (key == xb::key::kLeftUp || key == xb::key::kRightUp) {
      // button releases mean nothing here
    } else if ((key == xb::key::kLeft || key == xb::key::kRight) && count > 0) {
      // Wraps at both ends: with three buttons, Right from 3 gives 1 and Left from 1 gives 3.
      current = key == xb::key::kLeft ? (current <= 1 ? count : current - 1) : (current >= count ? 1 : current + 1);
    } else if ((key == xb::key::kHome || key == xb::key::kEnd) && count > 0) {
      current = key == xb::key::kHome ? 1 : count;
    } else if (is_click(key) && under_mouse != 0) {
      w.set_state_at(1, Value(under_mouse));
      paint_button(w, shown, false);
      paint_button(w, under_mouse, true);
      w.set_hand_over("E");
      return Value(true);
    } else if ((is_click(key) && on_close_mark(w)) || button == "x") {
      return Value(false);
    } else if (button == "f") {
      H_FX(w.value());
    } else if (button == "?") {
      options_help(w.value());
    } else if (exit.valid() && (!xb::key::is_mouse(key) || H_MMWIN(Value(), w.value()) != 0)) {
      if (xb::key::is_mouse(key)) w.set_hand_over("E");
      return xb::eval(exit.action(), {});
    } else if (key == xb::key::kMouseMove) {
      hover.on_move(w);
    } else {
      H_BEEPKEY(false);
    }
    w.set_state_at(1, Value(current));
    if (current != shown) {
      paint_button(w, shown, false);
      paint_button(w, current, true);
    }
  }
}

}  // namespace

Value H_NEWOPTIONS(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                   const Value& right, const Value& title, const Value& palette, const Value& items,
                   const Value& state) {
  const std::string kind_type = type.find('o') == std::string::npos ? type + "o" : type;
  // A caller's array is used as the state itself, which is how ask_options gets to see the chosen
  // button; anything else is replaced by a record that starts at button 1.
  const Value st = state.deref().is_array() ? state.deref() : make_record({Value(1)});
  Window w(H_NEWWINDOW(kind_type, top, left, bottom, right, title, palette, items, st, native(run)));
  w.exit_keys().arr().items.push_back(
      Key::make(Value(xb::key::kEnter), "Enter      - Terminare cu acceptare optiune", returning(Value(true))).value());
  Key(element(w.func_keys(), 1)).set_action(options_help_action());
  w.put(Window::kCreate1, native(geometry));
  w.put(Window::kCreate2, native(paint));
  return w.value();
}

}  // namespace ui

namespace ui {

int ask_options(const std::string& title, const std::vector<std::string>& lines,
                const std::vector<std::string>& buttons, int start) {
  std::vector<Value> texts(lines.begin(), lines.end());
  std::vector<Value> labels(buttons.begin(), buttons.end());
  const Value state(xb::make_array({Value(start)}));
  const Value w = H_NEWOPTIONS("", {}, {}, {}, {}, title.empty() ? Value() : Value(title), Value(),
                               Value(xb::make_array({Value(xb::make_array(std::move(texts))),
                                                     Value(xb::make_array(std::move(labels)))})),
                               state);
  if (!H_POPUPWINDOW(w).logical_or(false)) return 0;
  return static_cast<int>(state.arr().at1(1).num_or(0));
}

}  // namespace ui
