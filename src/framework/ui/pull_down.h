// The pull-down menu (kind "p"): a framed column of commands, each a PCmd
// {text, action, reserved, shortcut}. Used on its own as a pick list, by the
// F-key menu and the help index, and dropped from a menu bar.
//
// Geometry: commands + 2 rows (+ 2 with a title), as wide as the longest of
// title and commands + 4; centred when no place is given; the top and left
// never go below 0. The state is {current command}; it holds the chosen
// command after the run.
//
// The run: Up and Down move to the next command that is not a separator,
// wrapping; Home and End to the first and last; the first key of a run that
// equals a command's shortcut chooses it and types Enter; Enter (or a click
// on a command) that is not an exit key runs the command's action while the
// pull-down stays open; an exit key ends the run with its action's result.
// An empty pull-down signals and returns false.
#pragma once

#include "framework/ui/records.h"

namespace ui {

Value H_NEWPCMD(const Value& text, const Value& action = Value(), const Value& reserved = Value(),
                const Value& shortcut = Value());

Value H_NEWPULLDOWN(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                    const Value& right, const Value& title, const Value& palette, const Value& commands,
                    const Value& state);

// The button column (kind "t"): the same arguments and run as a pull-down,
// on a single row at the given top (default half the screen height); its
// commands are not painted. Nothing in the program opens one; it is offered
// to stored expressions.
Value H_NEWBUTTON(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                  const Value& right, const Value& title, const Value& palette, const Value& commands,
                  const Value& state);

// The next or previous command (`step` 1 or -1) that is not a separator,
// wrapping; 0 when there is none but `from`.
int next_command(const Value& commands, int from, int step);

}  // namespace ui
