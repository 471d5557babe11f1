// The browse's key loop over its model and layout: the moves, Ctrl L
// (repaint), the filter keys (characters typed ahead taken in one go,
// Backspace, Ctrl Y, Ctrl Left/Right), Esc ending with false and Enter with
// true when `enter_exits`. Keys the browse does not take give the
// invalid-key signal.
#pragma once

#include <string>

#include "framework/ui/browse/browse_model.h"
#include "framework/ui/browse/layout.h"

namespace ui::browse {

bool run_browse_keys(BrowseModel& m, const Layout& l, bool enter_exits);

// One key on the model; false when it is not the browse's (signal).
bool browse_key(BrowseModel& m, int key);

}  // namespace ui::browse
