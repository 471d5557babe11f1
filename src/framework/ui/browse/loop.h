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

// What the window around the loop plugs in. Each is optional.
struct LoopHooks {
  // The next key (default: the key reader, waiting for ever); 0 when a
  // poll brought none.
  std::function<int()> read;
  // Called before each read: the window's requests (a repositioning asked
  // by a function key's action) applied to the model; true when it changed
  // (the lines are painted again).
  std::function<bool()> sync;
  // A result ends the loop with it.
  std::function<std::optional<xb::Value>(int key)> exit;
  // The window's own keys (F1 on a column): true when taken.
  std::function<bool(int key)> own;
};

// Runs until `exit` answers a key with a result. While a key is awaited the
// work area stands on the current record (function keys' actions see it).
xb::Value run_browse_keys(BrowseModel& m, const Layout& l, const LoopHooks& hooks);
xb::Value run_browse_keys(BrowseModel& m, const Layout& l,
                          const std::function<std::optional<xb::Value>(int key)>& exit);

// One key on the model; false when it is not the browse's (signal).
bool browse_key(BrowseModel& m, int key);

}  // namespace ui::browse
