// The browse window (kind "f"): H_NEWFILEWINDOW(type, top, left, bottom,
// right, title, palette, columns, state), run with H_POPUPWINDOW. Items are
// the FColumn records; state (slot 13) {work area (number or alias, empty:
// the current one), current column, current line, index order}; kind data
// (slot 14) the FileWindowState:
//
//   1 filter row shown        5 pending line moves    9 hidden columns filter
//   2 run under the menu bar  6 not interruptible    10 the table's filter text
//   3 pending jump            7 visible data lines   11 remembered record
//   4 pending page moves      8 order column         12 current line
//
// Each run selects the browse's work area (the area and the table's order
// are put back at the end), takes up at the remembered record and line, or
// at the first record on the first run and when the table's own filter
// changed since the last; the filter texts live in the columns and survive
// between runs. Esc ends with false, as every exit key with its action.
#pragma once

#include <string>

#include "xbase/value.h"

namespace ui::browse {

xb::Value H_NEWFILEWINDOW(const std::string& type, const xb::Value& top, const xb::Value& left,
                          const xb::Value& bottom, const xb::Value& right, const xb::Value& title,
                          const xb::Value& palette, const xb::Value& columns, const xb::Value& state);

}  // namespace ui::browse
