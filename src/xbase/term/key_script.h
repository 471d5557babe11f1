// Scripted input for the headless terminal: events and when they arrive.
//
// An event arrives when it is first in the script and its condition holds:
// at once, a delay after the previous event was delivered, at a monotonic
// time of the runtime's clock, or at the n-th poll of the terminal. The
// script is not the type-ahead buffer, so CLEAR TYPEAHEAD never eats it.
//
// Key-script files (VARMOLT_HEADLESS=<file>) hold one event per line:
//
//   # a comment; blank lines are skipped
//   F4                    a key by name: Enter Esc Tab Shift+Tab Up Down Left
//   Shift+F1              Right Home End PgUp PgDn Ins Del Backspace Space,
//   Alt+X                 F1-F12 with Shift+ Ctrl+ Alt+, Ctrl+<letter>,
//   Ctrl+Y                Alt+<letter or digit>, Ctrl+Left ... (no case)
//   "Popescu Ion"         literal text, typed key by key (UTF-8 turned into
//                         code page 852; \" and \\ inside)
//   key 537               a key by its INKEY code
//   click 10 20           left press and release at row 10, column 20
//   rclick 10 20          the same with the right button
//   double 10 20          two left clicks at once: a double click
//   press 10 20 [right]   a button pressed (left unless "right")
//   release 10 20 [right] a button released
//   move 10 20            the mouse moved there
//   wheel up 10 20        the wheel turned (up or down) over row 10, col 20
//   wait 0.5              the next event arrives 0.5 s after the previous one
//   at 12.5               the next event arrives at clock time 12.5 s
//   poll 7                the next event arrives at the 7th poll
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "xbase/term/terminal.h"

namespace xb {

struct ScriptStep {
  InputEvent event;
  double delay = 0;               // after the previous delivery
  std::optional<double> at_time;  // monotonic clock time
  std::optional<long> at_poll;    // the terminal's poll count, from 1
};

class KeyScript {
 public:
  KeyScript& key(int code);
  // Each byte of a code-page 852 text as a key.
  KeyScript& keys(std::string_view text);
  // A key by name (key_names.h); an unknown name is a programming error in a
  // test and throws std::invalid_argument.
  KeyScript& key(std::string_view name);
  KeyScript& press(int row, int col, int button = InputEvent::kLeft);
  KeyScript& release(int row, int col, int button = InputEvent::kLeft);
  KeyScript& click(int row, int col, int button = InputEvent::kLeft);
  KeyScript& double_click(int row, int col);
  KeyScript& move(int row, int col);
  KeyScript& wheel(bool up, int row, int col);
  KeyScript& event(const InputEvent& e);

  // Conditions for the next event added.
  KeyScript& wait(double seconds);
  KeyScript& at(double time);
  KeyScript& at_poll(long n);

  std::deque<ScriptStep>& steps() { return steps_; }
  const std::deque<ScriptStep>& steps() const { return steps_; }
  bool empty() const { return steps_.empty(); }
  std::size_t size() const { return steps_.size(); }

 private:
  std::deque<ScriptStep> steps_;
  ScriptStep next_;
};

// A fault in a key-script file: the line number (from 1) and what is wrong.
struct KeyScriptError {
  int line = 0;
  std::string message;
};

// Reads the text of a key-script file. Throws KeyScriptError.
KeyScript parse_key_script(std::string_view text);

}  // namespace xb
