// The table window of a catalog: a browse and a menu bar run together
// (H_FILEMENU(browse, bar, background)).
//
// Contract:
//   - `browse` is a window made by H_NEWFILEWINDOW, `bar` one made by
//     H_NEWMENUBAR, `background` a window or NIL; none of them created yet.
//     H_FILEMENU creates them (background first), runs them and destroys all
//     three before it returns, also when an error leaves it; the caller's
//     active window is suspended meanwhile and active again afterwards.
//   - The bar runs attached to the browse: Left and Right move on the bar,
//     Enter (in the bar or on a browse line) runs the bar's highlighted
//     command, any other key goes to the browse. The browse's function keys
//     (F10, Alt keys) work while either has the cursor, on the browse's
//     current record. A bar left idle (no key within a third of a second)
//     paints the browse's lines the screen does not show yet, as a command
//     that changed the table or repositioned the browse left them
//     (complete_repaint).
//   - It ends when the bar's last key is one of the bar's exit keys (Esc
//     included) or a bar command's action returns exactly false, or when the
//     browse's last key is one of the browse's exit keys other than Enter.
//     The result is that of the last run (bar or browse).
//   - The bar's state {command, option} and the browse's state survive: a
//     caller that runs the same two windows again comes back to the same
//     command and record.
//   - The documentation context is "filemenu" (unless it is "uimprim" and
//     both windows have "K"); the browse is not draggable unless its type
//     has "^" or "*".
#pragma once

#include "xbase/value.h"

namespace ui::browse {

xb::Value H_FILEMENU(const xb::Value& browse, const xb::Value& bar, const xb::Value& background = xb::Value());

}  // namespace ui::browse
