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
// are put back at the end), takes up at the remembered record and line (a
// browse placed with HF_REFRPOS before its first run: on the state's
// current line, or as near it as the records above allow), or
// at the first record on the first run and when the table's own filter
// changed since the last; the filter texts live in the columns and survive
// between runs. Esc ends with false, as every exit key with its action.
// F1 runs the current column's F1 block with the column (signal when it
// has none). While a key is awaited the table stands on the current record,
// so a function key's action (and an F1 block) finds it there. A left
// press held on the frame, the title or the headings drags the window
// (H_MOVEWINDOW) unless its type has "*"; it stays at the new place.
//
// Under the menu bar (run_under_menu, H_FILEMENU) Left and Right end the
// run with NIL, Enter with true, and a mouse event on a bar command with NIL
// and hand-over "E": the bar then takes the key.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "framework/ui/browse/filtered_set.h"
#include "xbase/table/workarea.h"
#include "xbase/value.h"

namespace ui::browse {

xb::Value H_NEWFILEWINDOW(const std::string& type, const xb::Value& top, const xb::Value& left,
                          const xb::Value& bottom, const xb::Value& right, const xb::Value& title,
                          const xb::Value& palette, const xb::Value& columns, const xb::Value& state);

// HF_REFRPOS(browse, record, flag): the browse stands on the record, on
// its current line, pending jump and moves cleared. Flag true (`now`
// false): at its next repaint (a running browse repaints as soon as the
// key's action returns and the key reader comes back to it; until then it
// refuses its function keys). Empty flag (`now`): the lines are rebuilt at
// once, not interruptibly, and painted when the browse is the active window
// (else by complete_repaint or when it runs again), the table left on the
// record and the browse stable, so a function key typed right after works
// on it.
void HF_REFRPOS(const xb::Value& browse, std::uint32_t recno, bool now = false);

// The idle bar's repaint of the browse it runs over (H_FILEMENU): lines the
// screen does not show yet (a repositioning marked, a rebuild made while
// the browse was not active, records deleted through settle_browse) are
// rebuilt, not interruptibly, and painted, the table left on the current
// record. Whether the browse is now up to date on the screen (false: it is
// not on the screen).
bool complete_repaint(const xb::Value& browse);

// From a function key's action: the browse's current record moved one
// member of its filtered set forward (n > 0) or back, its current line kept
// in step within the visible lines; the new record, or nothing at the end
// of the set (the browse unchanged). The browse repaints around it when
// the action returns.
std::optional<std::uint32_t> step_browse(const xb::Value& browse, int n);

// Marks the browse as run under the bar `bar` (H_FILEMENU).
void run_under_menu(const xb::Value& browse, const xb::Value& bar);

// The bar the browse runs under (H_FILEMENU), or an invalid value.
xb::Value menu_of(const xb::Value& browse);
// Whether the browse shows its filter row.
bool has_filter_row(const xb::Value& browse);
// The browse's lines rebuilt around its remembered record, without painting
// (a deleted record gives way to the next the set shows), and the browse
// marked for its next repaint; its work area is selected meanwhile and put
// back. The record it stands on, 0 when the browse shows no line.
std::uint32_t settle_browse(const xb::Value& browse);
// Calls `fn` with the browse's filtered set as its columns (typed filters
// included) and its order column stand, the browse's work area selected and
// its index order set for the call; the current area and the table's order
// are put back afterwards, the record the set reached is kept.
void with_browse_set(const xb::Value& browse, const std::function<void(FilteredSet&)>& fn);
// HF_HOME (jump < 0) / HF_END: the browse on the first record of its set on
// line 1, or the last on line visible - 1 (line 0 when the set is empty);
// rebuilt and painted at once when `repaint`, else at its next repaint.
void jump_browse(const xb::Value& browse, int jump, bool repaint);
// HF_STABILIZE: the lines rebuilt around the remembered record, polling
// nothing, and painted when the browse is the active window.
void stabilize_browse(const xb::Value& browse);
// HF_HILITE (on) / HF_DEHILITE: the current line repainted highlighted or
// plain, when the browse is on the screen (created or active).
void highlight_current_line(const xb::Value& browse, bool on);
// The browse's work area (the current one when it names none).
xb::table::WorkArea& browse_area(const xb::Value& browse);

// Whether w is a browse window (kind "f").
bool is_browse(const xb::Value& w);
// Whether the browse shows no line (its filtered set is empty).
bool browse_is_empty(const xb::Value& browse);
// The screen row of the browse's current line; nothing when the set is
// empty.
std::optional<int> current_line_row(const xb::Value& browse);
// The value of the browse's current column on the table's current record
// (NIL without a column).
xb::Value current_value(const xb::Value& browse);

}  // namespace ui::browse
