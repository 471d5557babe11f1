// Help about keys: the pages listing a window's exit keys and function keys,
// the F-key menu, and the Shift F1 action every window gets.
#pragma once

#include "framework/ui/records.h"

namespace ui {

// H_HLPEXITKEYS: a message window (type "O", palette "HELP") titled "Taste
// de iesire" listing the help texts of the window's exit keys; NIL when
// there are none.
Value H_HLPEXITKEYS(const Value& w);
// H_HLPFUNCKEYS: "Taste functionale": the global keys not shadowed by a
// function key of the window, then the window's function keys.
Value H_HLPFUNCKEYS(const Value& w);
// H_FX: the F-key menu: a pull-down of those keys; the chosen key's action
// runs (function and global keys are off while the menu runs). True when an
// action ran.
bool H_FX(const Value& w);

// The Shift F1 action of a plain window: the help index of the active
// window's exit and function keys, remembering its place under `kind`.
Value window_help_action(const std::string& kind = "window");

}  // namespace ui
