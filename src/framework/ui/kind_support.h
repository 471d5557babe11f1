// What the window kinds share: the documentation context their run loops
// declare, reading a key or taking the one handed over, and small text
// helpers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/ui/records.h"
#include "xbase/blanks.h"
#include "xbase/variables.h"

namespace ui {

// Declares PRIVATE H_DOCOPEL = `context` for the life of a run loop, unless
// the window's type has "K" (it keeps its caller's context).
class DocContext {
 public:
  DocContext(const Window& w, std::string_view context);

 private:
  std::optional<xb::PrivateFrame> frame_;
};

// The next key of a run loop: the event handed over in slot 25 when slot 35
// is "A" and the mouse is on one of the window's zones, else a key read
// with the key reader (waiting for ever, or `wait` seconds).
int next_loop_key(Window& w, std::optional<double> wait = 0.0);

// The rectangle of a text window (viewer, memo) completed: a side not given
// takes rows 1 to the last but one of the screen, full width; the title is
// cut or padded to the width - 1.
void complete_text_window_rect(Window& w);

// Left press or double click.
bool is_click(int code);

using xb::trim;  // the runtime's blank trim
std::string upper(std::string_view s);
std::string lower(std::string_view s);  // a-z only, as upper

// Clamps an index to 1..count (0 when count is 0).
int clamp_index(const Value& v, std::size_t count);

}  // namespace ui
