// The catalogue windows of the reference tables: a menu bar over a browse
// of one open table, run together (H_FILEMENU). The browse covers rows 6 to
// the row above the help row, full width; Esc leaves ("Esc        -
// Revenire"). While the window runs, the PRIVATE X_WFILE holds the browse,
// so the record forms opened from it page through it and find its filters.
// `on_current` makes a bar action that does nothing (answers true) while
// the browse shows no record, else runs fn; `always` one that runs fn.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "xbase/value.h"

namespace reference {

struct ReferenceWindow {
  std::string alias;
  std::string title;
  xb::Value commands;  // BCmd records
  xb::Value columns;   // FColumn records
  std::uint32_t record = 0;  // when not 0, the browse opens on it
};

xb::Value run_reference_window(const ReferenceWindow& w);

// A browse column: heading, value expression, predicate over (v, t) or ""
// for none, index order (0 natural order while the column is current,
// nullopt none: the browse keeps the order of its ordered columns), flags,
// F1 block, filter text.
xb::Value reference_column(const std::string& heading, const std::string& value, const std::string& predicate,
                           std::optional<int> order = 0, const std::string& flags = "", const xb::Value& f1 = {},
                           const std::string& text = "");

xb::Value on_current(std::function<bool()> fn);
xb::Value always(std::function<bool()> fn);

// The current record of the open table can be worked on.
bool has_current(const std::string& alias);

// The browse of the running catalogue window (X_WFILE), NIL outside one.
xb::Value catalogue_browse();

}  // namespace reference
