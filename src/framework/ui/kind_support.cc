#include "framework/ui/kind_support.h"

#include <algorithm>

#include "framework/ui/input.h"
#include "framework/ui/mouse.h"
#include "xbase/names.h"
#include "xbase/term/keys.h"

namespace ui {

DocContext::DocContext(const Window& w, std::string_view context) {
  if (w.has('K')) return;
  frame_.emplace();
  frame_->declare("H_DOCOPEL", Value(std::string(context)));
}

int next_loop_key(Window& w, std::optional<double> wait) {
  if (w.hand_over() == "A") {
    w.set_hand_over("");
    if (H_MZONE(w.value(), "").has_value()) return w.last_key();
  }
  return H_INKEY(wait);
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
  const long long i = v.is_number() ? static_cast<long long>(v.num()) : 1;
  return static_cast<int>(std::clamp<long long>(i, 1, static_cast<long long>(count)));
}

}  // namespace ui
