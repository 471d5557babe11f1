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
  // Keys that end the run (exit keys, the menu bar's keys): they break a
  // rebuild off.
  std::function<bool(int key)> ends;
  // A read that brought no key (the mouse dragging the lines): true when
  // the model changed.
  std::function<bool()> idle;
  // The uninterruptible flag (Ctrl N); nullptr: a rebuild is never polled.
  bool* uninterruptible = nullptr;
};

// Runs until `exit` answers a key with a result. While a key is awaited the
// work area stands on the current record (function keys' actions see it).
//
// With `uninterruptible` given, every rebuild of the lines polls the
// keyboard before each record it tests: Ctrl N toggles the flag; while it is
// on only Esc breaks off (other keys: the invalid-key signal, dropped);
// otherwise Up and Down (and the wheel) are kept as pending line moves,
// applied once the rebuild ends, and Home, End, PgUp, PgDn, Ctrl L, the keys
// that end the run and, with a filter row, Ctrl Left/Right, Ctrl Y and
// Backspace on a filter text and printable characters break it off: the
// loop takes the breaking key next. Other keys give the signal and are
// dropped. A global key read by a poll runs with the table's area, order
// and record put back after it.
xb::Value run_browse_keys(BrowseModel& m, const Layout& l, const LoopHooks& hooks);
xb::Value run_browse_keys(BrowseModel& m, const Layout& l,
                          const std::function<std::optional<xb::Value>(int key)>& exit);

// One key on the model (the wheel as Up and Down); false when it is not
// the browse's (signal).
bool browse_key(BrowseModel& m, int key);

// Moves the current line to `line` one line at a time; false when a move
// could not be made (past the end of the set).
bool to_line(BrowseModel& m, int line);

}  // namespace ui::browse
