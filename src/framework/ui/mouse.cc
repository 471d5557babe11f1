/*
 * Answers where the mouse is in terms of windows and their zones, and builds and paints the bar of
 * buttons at the bottom of the screen. A window kind appends its zones to the window's list; the
 * run loops then look a click up in that list, while Hover repaints the bar as the mouse moves.
 * Lookups walk the list in order and take the first match, so the order of appending decides
 * between overlapping zones. The cached mouse flag and the stack of running multi-window sets come
 * from the shared UI state.
 */
#include "framework/ui/mouse.h"

#include <cstdlib>

#include "framework/ui/guards.h"
#include "framework/ui/palette.h"
#include "framework/ui/state.h"
#include "framework/ui/window.h"
#include "xbase/blanks.h"
#include "xbase/names.h"
#include "xbase/term/term.h"

namespace ui {

namespace {

int mouse_row() { return xb::keyboard().mouse_row(); }
int mouse_col() { return xb::keyboard().mouse_col(); }

// Anything that is not a window array, NIL included, stands for the active window.
Window window_or_active(const Value& w) { return Window(w.deref().is_array() ? w : active_window()); }

bool member_under_mouse(const Value& member) {
  const Window m(member);
  return !m.has('I') && H_MOVERW(member);
}

}  // namespace

// Empties the cached flag, which makes the next H_MPRESENT without an argument read the
// environment again.
void H_MSTART() { ui_state().mouse.reset(); }

bool H_MPRESENT(std::optional<bool> force) {
  UiState& st = ui_state();
  if (force) {
    st.mouse = *force;
  } else if (!st.mouse) {
    const char* v = std::getenv("H_MOUSE");
    std::string setting = v ? xb::trim(v, xb::kBlanksAndTabs) : std::string();
    for (char& c : setting) c = xb::ascii_upper(c);
    // Only OFF, in any case and with blanks or tabs around it, switches the mouse off; an unset
    // variable or any other text leaves it on.
    st.mouse = setting != "OFF";
  }
  // The terminal is asked at every call and not cached, so forcing the flag to true still gives
  // false on a terminal without a mouse.
  return *st.mouse && xb::term().terminal().has_mouse();
}

bool H_MEVENT(int code) { return code >= 1001 && code <= 1007; }

std::optional<ZoneHit> H_MZONE(const Value& value, std::string_view id) {
  const Window w = window_or_active(value);
  const Value zones = w.at(Window::kZones);
  for (std::size_t i = 1; i <= length(zones); ++i) {
    const MouseZone z(element(zones, i));
    // Compares only the first id.size() characters and minds case, so "X" finds the close mark but
    // not the Esc button "x".
    if (!z.active() || z.id().compare(0, id.size(), id) != 0) continue;
    if (z.contains(mouse_row(), mouse_col())) return ZoneHit{z, static_cast<int>(i)};
  }
  return std::nullopt;
}

bool H_MOVERW(const Value& value) {
  const Window w(value);
  if (!w.valid()) return false;
  const int r = mouse_row(), c = mouse_col();
  // All four edges count, so the frame itself is part of the window.
  return r >= w.top() && r <= w.bottom() && c >= w.left() && c <= w.right();
}

// Unlike H_MZONE, this also finds inactive zones, without which a zone switched off could not be
// switched on again by position. A result of false means either that the zone was inactive or that
// there was none.
bool H_MSETACTIVE(const Value& value, std::optional<bool> active, std::optional<int> index) {
  const Window w = window_or_active(value);
  MouseZone zone(Value{});
  if (index) {
    zone = MouseZone(element(w.at(Window::kZones), static_cast<std::size_t>(*index)));
  } else {
    const Value zones = w.at(Window::kZones);
    for (std::size_t i = 1; i <= length(zones); ++i) {
      const MouseZone z(element(zones, i));
      if (z.contains(mouse_row(), mouse_col())) {
        zone = z;
        break;
      }
    }
  }
  if (!zone.valid()) return false;
  const bool previous = zone.active();
  if (active) zone.set_active(*active);
  return previous;
}

int H_MMWIN(const Value& windows, const Value& w) {
  if (windows.deref().is_array()) {
    for (std::size_t i = 1; i <= length(windows); ++i) {
      if (member_under_mouse(element(windows, i))) return static_cast<int>(i);
    }
    return 0;
  }
  const UiState& st = ui_state();
  if (st.multi_sets.empty()) return 0;
  // Only the last set on the stack, the innermost one, is searched.
  const Value& set = st.multi_sets.back();
  const Window self(w);
  // Without a valid window the membership test is skipped and no member is left out.
  if (self.valid()) {
    bool inside = false;
    for (std::size_t i = 1; i <= length(set); ++i) inside = inside || self.same(element(set, i));
    if (!inside) return 0;
  }
  // The result is the position in the whole set: with {A, B, C}, w = A and the mouse on C it is 3,
  // although A was passed over.
  for (std::size_t i = 1; i <= length(set); ++i) {
    const Value& member = element(set, i);
    if (self.valid() && self.same(member)) continue;
    if (member_under_mouse(member)) return static_cast<int>(i);
  }
  return 0;
}

bool H_MEXIT(const Value& value) {
  const Window w(value);
  if (!H_MPRESENT() || !w.framed() || w.has('I')) return false;
  // The "-" flag turns the default round: with it the mark must be asked for by "X", without it
  // the mark is there unless "x" refuses it.
  return (w.has('-') && w.has('X')) || (!w.has('-') && !w.has('x'));
}

int H_ROW24MZONES() { return xb::screen().max_row() - 1; }

void H_BLD24MZONES(const Value& zones, const Value& buttons) {
  if (!zones.deref().is_array()) return;
  const xb::Screen& s = xb::screen();
  int total = 0;
  const std::size_t n = length(buttons);
  // Each button takes its label plus two blanks, with one free column between neighbours. Help, Fx
  // and Esc need 6 + 4 + 5 + 2 = 17 columns; with a last column of 79 the span is 62, so they lie
  // at 31 to 36, 38 to 41 and 43 to 47.
  for (std::size_t i = 1; i <= n; ++i) total += static_cast<int>(element(element(buttons, i), 2).str_or().size()) + 2;
  if (n > 1) total += static_cast<int>(n) - 1;
  const int span = s.max_col() - total;
  // Rounds down for a bar wider than the screen too, where plain division would round towards
  // zero: a span of -3 gives -2, not -1.
  int col = span >= 0 ? span / 2 : (span - 1) / 2;
  auto& list = zones.deref().arr().items;
  for (std::size_t i = 1; i <= n; ++i) {
    const Value& b = element(buttons, i);
    const std::string label = element(b, 2).str_or();
    // A button without a third field is active.
    const bool active = element(b, 3).logical_or(true);
    const int right = col + static_cast<int>(label.size()) + 1;
    list.push_back(MouseZone::make(element(b, 1).str_or(), s.max_row() - 1, col, s.max_row(), right,
                                   Value(" " + label + " "), active)
                       .value());
    // One column past the button and one more for the gap.
    col = right + 2;
  }
}

void H_PMESSMZONE(const Value& zones) {
  xb::Screen& s = xb::screen();
  CursorKeeper cursor;
  ScreenDevice device;
  ColorKeeper colors;
  s.set_cursor(xb::kCursorNone);
  const int bottom = s.max_row();
  H_SETCOLOR(kHelpColor);
  // Clears the whole row, so any message text left there goes when the bar is painted.
  s.fill(bottom, 0, bottom, s.max_col(), ' ', s.attr());
  const int mr = mouse_row(), mc = mouse_col();
  for (std::size_t i = 1; i <= length(zones); ++i) {
    const MouseZone z(element(zones, i));
    if (!z.on_bottom_bar(bottom)) continue;
    // The row above counts as well, matching the two-row zones, although the label is painted only
    // on the bottom row.
    const bool hovered = mr >= bottom - 1 && mc >= z.left() && mc <= z.right();
    H_SETCOLOR(!z.active() ? kHelpColor : hovered ? kSelected : kUnselected);
    s.put(bottom, z.left(), z.cargo().str_or(), s.attr());
  }
  // The close mark is painted only when its state changes. Its cargo remembers what is on the
  // screen, "X" for lit and "" for unlit, so it has to be updated together with the painting.
  for (std::size_t i = 1; i <= length(zones); ++i) {
    MouseZone z(element(zones, i));
    if (z.id() != "X" || !z.active()) continue;
    const bool on = z.contains(mr, mc);
    const std::string mark = on ? "X" : "";
    if (z.cargo().str_or() == mark) continue;
    z.set_cargo(Value(mark));
    H_SETCOLOR(on ? kSelected : kBorder);
    s.put(z.top(), z.left(), " X ", s.attr());
  }
}

bool has_active_bar_button(const Window& w) {
  const Value zones = w.at(Window::kZones);
  const int bottom = xb::screen().max_row();
  for (std::size_t i = 1; i <= length(zones); ++i) {
    const MouseZone z(element(zones, i));
    if (z.active() && z.on_bottom_bar(bottom)) return true;
  }
  return false;
}

std::string bar_button_at_mouse(const Window& w) {
  const Value zones = w.at(Window::kZones);
  const int bottom = xb::screen().max_row();
  for (std::size_t i = 1; i <= length(zones); ++i) {
    const MouseZone z(element(zones, i));
    // The bottom-bar test keeps item and close-mark zones under the mouse from being reported as
    // buttons.
    if (z.active() && z.on_bottom_bar(bottom) && z.contains(mouse_row(), mouse_col())) return z.id();
  }
  return {};
}

bool on_close_mark(const Window& w) {
  const auto hit = H_MZONE(w.value(), "X");
  return hit.has_value();
}

int item_at_mouse(const Window& w) {
  const auto hit = H_MZONE(w.value(), "M");
  // 0 can stand for no item because item indices start at 1.
  return hit ? static_cast<int>(hit->zone.cargo().num_or(0)) : 0;
}

void add_close_mark_zone(const Window& w) {
  auto& list = w.zones().arr().items;
  // The zone is added even when the window shows no mark, but then inactive, so lookups and
  // painting pass over it. It covers the three columns of " X " left of the corner: right edge 54
  // gives 51 to 53. The rectangle must be set before this runs.
  list.push_back(MouseZone::make("X", w.top(), w.right() - 3, w.top(), w.right() - 1, Value(""), H_MEXIT(w.value()))
                     .value());
}

void add_bar_buttons(const Window& w, std::initializer_list<std::pair<const char*, const char*>> buttons) {
  auto list = xb::make_array();
  for (const auto& [id, label] : buttons) list->items.push_back(make_record({Value(id), Value(label)}));
  // Appends to what is there, so a second call on the same list would lay a second bar over the
  // first.
  H_BLD24MZONES(w.zones(), Value(list));
}

void Hover::on_move(const Window& w) {
  // Repaints on each move while over a target, which also moves the highlight when the mouse
  // passes straight from one button to the next.
  if (!bar_button_at_mouse(w).empty() || on_close_mark(w)) {
    H_PMESSMZONE(w.zones());
    lit_ = true;
  } else if (lit_) {
    // This one repaint takes the highlight away; clearing the flag then spares the screen on
    // further moves elsewhere.
    H_PMESSMZONE(w.zones());
    lit_ = false;
  }
}

}  // namespace ui
