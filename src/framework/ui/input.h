// The key reader. Every key and mouse event of the program passes H_INKEY:
// it reads one event through X_INKEY, remembers it in the active window
// (slot 25) and runs the active window's function keys and the global keys
// itself, so a run loop only sees keys that are not such actions. A window
// function key comes before a global key of the same code; a window whose
// slot 26 is false refuses its function keys with the invalid-key signal.
// The window whose keys are looked up is the one active when the read
// began, even if an action changes the active window.
//
// Waits: nullopt does not wait, 0 waits for ever, n waits up to n seconds.
// A consumed function key starts the wait again.
//
// X_INKEY is the raw read: left-button releases are swallowed (no loop ever
// sees 1003), and unless the options hold "*" a left press followed within
// 0.2 seconds by a double click reaches the loop as the double click alone.
// An event read in those 0.2 seconds that is not a double click is put back
// at the front of the queue, so no key is lost.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/ui/records.h"

namespace ui {

int H_INKEY(std::optional<double> wait = std::nullopt, std::string_view options = {});
int X_INKEY(std::optional<double> wait = std::nullopt, std::string_view options = {});

// Runs a function or global key's action as the key reader does: with the
// calling routine's name and line and the name of the field being read
// (READVAR).
void run_key_action(const Key& key);
// How many function or global key actions have run so far: a window that
// built something for its current state sees whether one ran since.
unsigned long key_actions_run();

// The events that end a message's wait: keys and buttons, no mouse moves and
// no right-button releases (the event mask 238).
inline constexpr int kMessageKeys = 238;

// The key that ends a message shown on the bottom row: H_INKEY waiting for
// ever (function and global keys run), mouse moves and right-button
// releases passed over.
int message_key();

// H_IDLE: the idle hook, called with "<" before and ">" after each wait;
// does nothing and answers false.
bool H_IDLE(std::string_view phase);
// H_WATCHKEY: false for a text beginning with "?", else true.
bool H_WATCHKEY(std::string_view text);
// H_MLEFTDOWN: the left mouse button is held.
bool H_MLEFTDOWN();
// H_BUILD: the platform and the runtime this program was built with.
std::string H_BUILD();

}  // namespace ui
