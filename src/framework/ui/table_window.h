// The table windows of the catalogs (the statement tables, the reference
// tables, ...): a menu bar over a browse of one table, run together
// (H_FILEMENU).
//
//   - The browse covers rows 6 to the row above the help row, full width,
//     in the table's order 1, on the table's first record or on `record`
//     when given; Esc leaves ("Esc        - Revenire").
//   - While the window runs, the PRIVATE X_WFILE holds the browse, so the
//     record screens opened from it page through it (view_pages) and find
//     its filters; `window_browse()` gives it (NIL outside a window).
//   - `on_record(fn)` makes a bar action that does nothing (answers true)
//     when the browse shows no record, else runs fn on the current one.
//   - The bar's actions answer true to go on; "Esc-revenire " answers
//     false and ends the window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "xbase/value.h"

namespace ui::tables {

struct TableWindow {
  std::string alias;     // the table browsed (open)
  std::string title;     // the bar's title
  xb::Value commands;    // the bar's commands (BCmd records)
  xb::Value columns;     // the browse's FColumn records
  int start_command = 1; // the command the bar starts on
  bool clear_keyboard = true;  // false: keys typed ahead stay for the window
  std::uint32_t record = 0;    // when not 0, the browse opens on it
};

// Runs the window; gives the last run's result.
xb::Value run_table_window(const TableWindow& w);

// A browse column: heading, value expression (compiled), predicate
// expression taking (v, t) or "" for none, index order (0 the natural order
// while the column is current; nullopt none: the browse keeps the order of
// its ordered columns), flags, F1 block, filter text.
xb::Value column(const std::string& heading, const std::string& value, const std::string& predicate,
                 std::optional<int> order = 0, const std::string& flags = "", const xb::Value& f1 = {},
                 const std::string& text = "");

xb::Value on_record(std::function<bool()> fn);
xb::Value action(std::function<bool()> fn);

// Whether the current record of the table can be worked on (not past the
// end, not deleted while deleted records are hidden).
bool has_record(const std::string& alias);

// The browse of the running table window (X_WFILE), NIL outside one.
xb::Value window_browse();

}  // namespace ui::tables
