// The browse's key loop over its model and layout: the exit keys (asked of
// the caller), the moves, Ctrl L (repaint), the filter keys (characters
// typed ahead taken in one go, Backspace, Ctrl Y, Ctrl Left/Right). Keys the
// browse does not take give the invalid-key signal.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "framework/ui/browse/browse_model.h"
#include "framework/ui/browse/layout.h"

namespace ui::browse {

// Runs until `exit` answers a key with a result.
xb::Value run_browse_keys(BrowseModel& m, const Layout& l,
                          const std::function<std::optional<xb::Value>(int key)>& exit);

// One key on the model; false when it is not the browse's (signal).
bool browse_key(BrowseModel& m, int key);

}  // namespace ui::browse
