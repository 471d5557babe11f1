// The options dialog (kind "o"): a few lines of text over a row of buttons.
// Left and Right move between the buttons (wrapping), Enter accepts the
// current one (result true), a click on a button chooses it and accepts,
// Esc refuses (false). The chosen button stays in the state {current
// button}, where the caller reads it.
#pragma once

#include "framework/ui/records.h"

namespace ui {

// H_NEWOPTIONS: `items` is {text lines, button labels}; centred by default.
Value H_NEWOPTIONS(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                   const Value& right, const Value& title, const Value& palette, const Value& items,
                   const Value& state);

}  // namespace ui
