// The menu bar (kind "b"): a framed row of commands (BCmd {text, action,
// reserved, on-highlight block}), each running a block or dropping a
// pull-down of PCmd records.
//
// Two modes. A bar not attached to a table browse and without on-highlight
// blocks drops on move: highlighting a command whose action is a pull-down
// list opens it at once, and Left, Right or the mouse moving onto the bar go
// straight to the neighbour's pull-down. Otherwise a pull-down opens only on
// Enter or a click. A command's on-highlight block runs before the key that
// highlighted it is taken, and again before its pull-down opens when an
// option, a command or a function key ran since (it may have changed what
// the items are built from). Enter on a command whose action is a block runs it (a
// result of exactly false ends the bar with false); an exit key ends the
// bar. The state {current command, current option} is kept after every
// step, so a caller that builds the bar again comes back to the same place.
//
// Kind data: {command columns, command row, any on-highlight block, attached
// browse window, browse repaint block}. H_FILEMENU attaches a bar to a browse
// by filling the last two (attach_bar); then the bar keeps the browse's
// cursor and function-key flag, repaints the browse while idle, and hands
// any key it does not know back to the browse (slot 25, hand-over "E").
#pragma once

#include "framework/ui/records.h"

namespace ui {

Value H_NEWBCMD(const Value& text, const Value& action = Value(), const Value& reserved = Value(),
                const Value& on_highlight = Value());

Value H_NEWMENUBAR(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                   const Value& right, const Value& title, const Value& palette, const Value& commands,
                   const Value& state);

// Attaches a bar to a browse window; `repaint` (a block, evaluated with no
// argument) brings the browse up to date and answers whether it now is.
void attach_bar(const Value& bar, const Value& browse, const Value& repaint);
bool bar_is_attached(const Window& bar);
// The attached bar's browse brought up to date on the screen (its repaint
// block); nothing for a bar not attached.
void repaint_attached_browse(const Window& bar);
bool bar_has_highlight_blocks(const Window& bar);

// For a bar that ended on an exit key: runs what its state chose (the
// current command's block, or for a pull-down command its current option's
// block) and gives its result; true when the choice has no block.
Value run_chosen_command(const Window& bar);

}  // namespace ui
