// The browse's help index (Shift F1): its exit keys, its navigation page
// "Taste de navigare si selectare in fisier" (with the filter keys when it
// shows a filter row) and its function keys. Under the menu bar
// (H_FILEMENU) the index also holds the bar's pages: the bar's exit keys,
// its navigation page, then the browse's navigation page and function
// keys; the browse alone and the browse under the bar remember their last
// page apart ("fscroll", "filemenu"). Shift F1 in the bar opens the same
// combined index while the pair runs.
#pragma once

#include "xbase/value.h"

namespace ui::browse {

xb::Value browse_navigation_page(bool filter_row);
// The index of `browse` (the active window when NIL).
void browse_help(const xb::Value& browse);
// The Shift F1 action of the browse.
xb::Value browse_help_action();
// The Shift F1 action of the bar running with `browse`.
xb::Value file_menu_help_action(const xb::Value& browse);

}  // namespace ui::browse
