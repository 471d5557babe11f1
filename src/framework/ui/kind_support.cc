/*
 * Supplies small steps that the run loops and creation code of several window kinds share. Key
 * reading is the central one: it settles whether a loop handles an event that another window
 * passed on or asks the key reader for a new one. The rest fills in rectangles, declares the
 * documentation context and normalises indexes and letters.
 */
#include "framework/ui/kind_support.h"

#include <algorithm>

#include "framework/ui/input.h"
#include "framework/ui/mouse.h"
#include "xbase/names.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui {

DocContext::DocContext(const Window& w, std::string_view context) {
  // With "K" no frame is made and a lookup of H_DOCOPEL still reaches the caller's value.
  // Otherwise the variable lasts as long as this object, so it must be a local of the run loop.
  if (w.has('K')) return;
  frame_.emplace();
  frame_->declare("H_DOCOPEL", Value(std::string(context)));
}

int next_loop_key(Window& w, std::optional<double> wait) {
  if (w.hand_over() == "A") {
    // The mark is cleared before the zone test, so an event is handed over at most once; off the
    // window's zones it is dropped and a new key is read.
    w.set_hand_over("");
    if (H_MZONE(w.value(), "").has_value()) return w.last_key();
  }
  return H_INKEY(wait);
}

void complete_text_window_rect(Window& w) {
  const xb::Screen& s = xb::screen();
  const int top = w.at(Window::kTop).is_number() ? w.top() : 1;
  const int left = w.at(Window::kLeft).is_number() ? w.left() : 0;
  const int bottom = w.at(Window::kBottom).is_number() ? w.bottom() : s.max_row() - 1;
  const int right = w.at(Window::kRight).is_number() ? w.right() : s.max_col();
  w.set_rect(top, left, bottom, right);
  if (!w.title().empty()) {
    std::string title = w.title();
    // Columns 0 to 79 give a title of 78 characters; the lower bound 0 covers a window too narrow
    // for one. An empty title is left empty, since padding would turn it into a title of blanks.
    title.resize(static_cast<std::size_t>(std::max(0, right - left - 1)), ' ');
    w.put(Window::kTitle, Value(title));
  }
}

bool is_click(int code) { return code == xb::key::kLeftDown || code == xb::key::kLeftDouble; }

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = xb::ascii_upper(c);
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  return out;
}

int clamp_index(const Value& v, std::size_t count) {
  if (count == 0) return 0;
  // A value that is not a number counts as 1. With 5 items, 9 becomes 5 and 0 becomes 1.
  const long long i = v.is_number() ? static_cast<long long>(v.num()) : 1;
  return static_cast<int>(std::clamp<long long>(i, 1, static_cast<long long>(count)));
}

}  // namespace ui
