/*
 * Sizes, paints and runs windows of text lines, and steps through a series of them. H_NEWMESSAGE
 * builds the window and puts three functions into its slots: geometry works out the rectangle,
 * paint writes the lines and builds the mouse zones, and run reads keys until one ends the window.
 * H_MESSAGES drives such windows one at a time, creating, running and destroying each before it
 * picks the next. The two halves share the page's zone list and its last key: run only ends on a
 * paging button, and H_MESSAGES then works out from that key and the mouse position which way to
 * go.
 */
#include "framework/ui/message_window.h"

#include <algorithm>

#include "framework/ui/drivers.h"
#include "framework/ui/input.h"
#include "framework/ui/key_help.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/palette.h"
#include "framework/ui/text.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui {

namespace {

constexpr int kShiftF1 = -10;
constexpr const char* kHelpRow = "Enter,ESC-revenire ...";
constexpr const char* kPagingHelpRow = "PgDn,PgUp-pagina urmatoare,precedenta, Enter,ESC-revenire ...";

// Replaces the whole rectangle: a numeric top or left is kept, but bottom and right always follow
// from the text. With 5 lines, no title and rows 0 to 24, height is 7 and top is (24 - 7) / 2 = 8,
// so bottom is 14. A longest text of 26 gives width 30, and on 80 columns left is 25 and right 54.
Value geometry(std::span<const Value> args) {
  Window w(args[0]);
  const xb::Screen& s = xb::screen();
  const Value lines = w.items();
  const bool titled = !w.title().empty();
  const int height = static_cast<int>(length(lines)) + 2 + (titled ? 2 : 0);
  std::size_t longest = w.title().size();
  for (std::size_t i = 1; i <= length(lines); ++i) longest = std::max(longest, element(lines, i).str_or().size());
  const int width = std::min(static_cast<int>(longest) + 4, s.max_col() + 1);
  // The outer max keeps a text taller than the screen from starting at a negative row.
  const int top = std::max(w.at(Window::kTop).is_number() ? w.top() : (s.max_row() - height) / 2, 0);
  const int left = std::max(w.at(Window::kLeft).is_number() ? w.left() : (s.max_col() + 1 - width) / 2, 0);
  w.set_rect(top, left, top + height - 1, left + width - 1);
  return Value();
}

Value paint(std::span<const Value> args) {
  Window w(args[0]);
  xb::Screen& s = xb::screen();
  // The button and close-mark helpers below append to this list, so it must start empty or a
  // window painted twice would hold double zones.
  w.put(Window::kZones, Value(xb::make_array()));
  const Value lines = w.items();
  const int width = w.right() - w.left() + 1;
  const int row = w.num(Window::kOriginRow), col = w.num(Window::kOriginCol) + 1;
  const int slot = H_SETCOLOR(kNormal);
  for (std::size_t i = 1; i <= length(lines); ++i) {
    // Width is the longest text plus 4, so padding to width - 3 leaves one blank after the longest
    // line and cuts lines in a window that was capped at the screen width.
    s.put(row + static_cast<int>(i) - 1, col, H_PADR(element(lines, i), width - 3), s.attr());
  }
  H_SETCOLOR(slot);
  w.put(Window::kHelpRow, Value(kHelpRow));
  const Key enter = find_key(w.exit_keys(), xb::key::kEnter);
  // A double click takes over whatever action Enter has when the window is painted, so an Enter
  // action replaced before that is followed too.
  if (enter.valid()) add_exit_key_if_missing(w, xb::key::kLeftDouble, "", enter.action());
  add_bar_buttons(w, {{"?", "Help"}, {"f", "Fx"}, {"x", "Esc"}});
  add_close_mark_zone(w);
  return Value();
}

Value run(std::span<const Value> args) {
  Window w(args[0]);
  DocContext doc(w, "wmes");
  // Drops keys typed ahead, so that one meant for the previous screen cannot close the message
  // unread.
  xb::keyboard().clear();
  Hover hover;
  for (;;) {
    const int key = H_INKEY(0.0);
    const std::string button = is_click(key) ? bar_button_at_mouse(w) : std::string();
    // The close mark and the Esc button are tested before the exit keys and give false without
    // evaluating any key's action.
    if ((is_click(key) && on_close_mark(w)) || button == "x") return Value(false);
    if (button == "f") {
      H_FX(w.value());
    } else if (button == "?") {
      xb::eval(window_help_action("message"), {});
    } else if (button == "d" || button == "u") {
      // Both paging buttons give the same true; the direction is not in the result, and H_MESSAGES
      // finds it by testing the button again.
      return Value(true);
    } else if (key == xb::key::kLeftDown && xb::keyboard().left_down() && H_MOVERW(w.value())) {
      // Reached only when the click hit no button and no close mark, and the left button is still
      // held inside the rectangle.
      H_MOVEWINDOW(w.value());
    } else if (const Key exit = find_key(w.exit_keys(), key); exit.valid()) {
      return xb::eval(exit.action(), {});
    } else if (key == xb::key::kMouseMove) {
      // Mouse moves need their own branch, since they would otherwise fall through to the
      // invalid-key signal.
      hover.on_move(w);
    } else {
      H_BEEPKEY(false);
    }
  }
}

// Only the bottom-bar buttons of the page change: the paging buttons replace
// the standard ones.
void use_paging_buttons(const Window& page) {
  // The bar is centred as a whole, so its buttons are removed and built again together; zones
  // elsewhere, such as the close mark, stay in the list.
  const int bottom = xb::screen().max_row();
  std::erase_if(page.zones().arr().items, [bottom](const Value& z) { return MouseZone(z).on_bottom_bar(bottom); });
  auto buttons = xb::make_array();
  // Help is offered only on a page that has the function key whose action it stands for.
  if (find_key(page.func_keys(), kShiftF1).valid()) buttons->items.push_back(make_record({Value("?"), Value("Help")}));
  for (auto [id, label] : {std::pair{"f", "Fx"}, {"u", "<<"}, {"d", ">>"}, {"x", "Esc"}}) {
    buttons->items.push_back(make_record({Value(id), Value(label)}));
  }
  H_BLD24MZONES(page.zones(), Value(buttons));
}

// The next (or previous) page that is not empty, wrapping.
int next_page(const Value& pages, int from, int step) {
  // Expects `from` in 1..n. With pages {A, NIL, C}, a step of 1 from 1 skips 2 and gives 3, and
  // from 3 wraps to 1. The n tries end on `from` itself, so a lone page leads back to itself and
  // an all-NIL list cannot loop forever.
  const int n = static_cast<int>(length(pages));
  int i = from;
  for (int tries = 0; tries < n; ++tries) {
    i = step > 0 ? (i >= n ? 1 : i + 1) : (i <= 1 ? n : i - 1);
    if (element(pages, static_cast<std::size_t>(i)).is_array()) return i;
  }
  return from;
}

}  // namespace

Value H_NEWMESSAGE(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                   const Value& right, const Value& title, const Value& palette, const Value& lines) {
  const std::string kind_type = type.find('m') == std::string::npos ? type + "m" : type;
  Window w(H_NEWWINDOW(kind_type, top, left, bottom, right, title, palette, lines, Value(xb::make_array()),
                       native(run)));
  // Relies on H_NEWWINDOW having put the Esc key first in the exit keys; likewise the first
  // function key below must be the help key.
  Key(element(w.exit_keys(), 1)).set_help("Esc        - Revenire");
  w.exit_keys().arr().items.push_back(
      Key::make(Value(xb::key::kEnter), "Enter      - Revenire", returning(Value(false))).value());
  Key(element(w.func_keys(), 1)).set_action(window_help_action("message"));
  w.put(Window::kCreate1, native(geometry));
  w.put(Window::kCreate2, native(paint));
  return w.value();
}

int H_MESSAGES(const Value& pages, int& start) {
  xb::CallFrame frame("H_MESSAGES");
  const int n = static_cast<int>(length(pages));
  int filled = 0;
  for (int i = 1; i <= n; ++i) filled += element(pages, static_cast<std::size_t>(i)).is_array() ? 1 : 0;
  // Leaves before any window is touched, and `start` keeps the caller's value.
  if (filled == 0) return 0;
  const bool paging = filled > 1;
  if (paging) {
    for (int i = 1; i <= n; ++i) {
      const Window page(element(pages, static_cast<std::size_t>(i)));
      if (!page.valid()) continue;
      // The keys are added to every page before the first is shown; the true result only ends the
      // run, and the loop below reads the key itself.
      add_exit_key_if_missing(page, xb::key::kPgDn, "PgDn       - Pagina urmatoare", returning(Value(true)));
      add_exit_key_if_missing(page, xb::key::kPgUp, "PgUp       - Pagina precedenta", returning(Value(true)));
    }
  }
  // The window active until now is set aside here and activated again at the end.
  const Value suspended = H_DEACTWINDOW();
  int current = start >= 1 && start <= n ? start : 1;
  // A start out of range becomes 1, and a start on a NIL entry moves forward: with {NIL, B} and
  // start 0, page 2 is shown first.
  if (!element(pages, static_cast<std::size_t>(current)).is_array()) current = next_page(pages, current, 1);
  for (;;) {
    Window page(element(pages, static_cast<std::size_t>(current)));
    if (page.kind() != 'm') misuse("Nu este fereastra de tip: MESSAGE !");
    H_CREATEWINDOW(page.value());
    if (paging) {
      if (H_MPRESENT()) {
        // Must follow H_CREATEWINDOW and come before activation: paint starts the zone list and
        // the help row afresh, and would undo a change made earlier.
        use_paging_buttons(page);
      } else {
        page.put(Window::kHelpRow, Value(kPagingHelpRow));
      }
    }
    H_ACTWINDOW(page.value());
    H_RUNWINDOW();
    // A single page is finished after one run, whatever ended it.
    bool done = !paging;
    if (!done) {
      const int key = page.last_key();
      const std::string button = is_click(key) ? bar_button_at_mouse(page) : std::string();
      if ((is_click(key) && on_close_mark(page)) || button == "x") {
        done = true;
      } else if (button == "f") {
        H_FX(page.value());
      } else if (button == "?") {
        xb::eval(find_key(page.func_keys(), kShiftF1).action(), {});
      } else if (key == xb::key::kPgDn || button == "d") {
        current = next_page(pages, current, 1);
      } else if (key == xb::key::kPgUp || button == "u") {
        current = next_page(pages, current, -1);
      } else if (key != xb::key::kMouseMove) {
        done = true;
      }
    }
    // Done after each showing, also when paging on; coming back to a page creates the same window
    // value anew.
    H_DEACTWINDOW(true);
    H_DESTROYWINDOW(page.value());
    if (done) {
      start = current;
      break;
    }
  }
  if (suspended.deref().is_array()) H_ACTWINDOW(suspended);
  return start;
}

}  // namespace ui
