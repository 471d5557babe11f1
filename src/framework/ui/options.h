// The options dialog (kind "o"): a few lines of text over a row of buttons.
// Left and Right move between the buttons (wrapping), Enter accepts the
// current one (result true), a click on a button chooses it and accepts,
// Esc refuses (false). The chosen button stays in the state {current
// button}, where the caller reads it.
#pragma once

#include <string>
#include <vector>

#include "framework/ui/records.h"

namespace ui {

// H_NEWOPTIONS: `items` is {text lines, button labels}; centred by default.
Value H_NEWOPTIONS(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                   const Value& right, const Value& title, const Value& palette, const Value& items,
                   const Value& state);

}  // namespace ui

namespace ui {

// A question in the options dialog: the text lines over the buttons, the
// button `start` (from 1) highlighted, titled `title`. The chosen button
// (from 1), or 0 after Esc.
int ask_options(const std::string& title, const std::vector<std::string>& lines,
                const std::vector<std::string>& buttons, int start);

}  // namespace ui
