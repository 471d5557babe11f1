// The orderly end of the program (H_END) and the started flag.
//
// H_END(code, message) is the one way out of the program: it shows the
// message and waits for a key (on the bottom row once the framework has
// started, in the runtime's alert box before), puts back the screen saved at start, writes
// the message and, for codes 2 and 3, the "Apelat din" routine lines on the
// console, and then throws xb::ProgramEnd{code}. Only main() catches it; the
// exit status is the code (0 message, 1 error, 2 error with the routine
// stack, 3 run-time error with the routine stack). It never returns.
//
// A second H_END while one is running (a routine it calls fails and ends the
// program again) skips the screen, the message and the event log: it writes
// its console lines, lets the application write its end line when that has
// not happened yet, and throws at once with its own code.
//
// What start-up and the event log add later plugs in through EndHooks, so
// this file does not depend on them:
//   hooks.close_printer  step 1: close the print file and the printer
//   hooks.log            step 3: write the "<" entry of the event log
//                        (called for a message with a code above 0)
//   hooks.application_end step 7: the application's X_END (its end line)
// A hook left empty is skipped. Start-up records the state to restore at
// the end with save_stop_state(), and sets the started flag (H_ZOVASTARTED)
// when it has finished.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "xbase/registry.h"
#include "xbase/term/screen.h"
#include "xbase/value.h"

namespace services {

struct EndHooks {
  std::function<void()> close_printer;
  std::function<void(int code, const std::string& message)> log;
  std::function<void(int code)> application_end;
};

// What start-up saves for the end: the whole screen, the cursor row and
// shape, the colour setting, and the error block that was in force before
// the framework installed its own.
struct StopState {
  xb::ScreenImage screen;
  int cursor_row = 0;
  int cursor_shape = 1;
  std::string colors;
  xb::Value error_block;
};

struct EndState {
  bool started = false;  // H_ZOVASTARTED: start-up has finished
  bool ending = false;   // an H_END is running
  bool application_ended = false;  // the application's end hook has run
  EndHooks hooks;
  std::optional<StopState> stop;
  std::string detail;  // a console line after the end's message (see H_END)
};

// The running runtime's end state.
EndState& end_state();

// Saves the screen, cursor and colours as they are now, with the error block
// to restore at the end.
void save_stop_state(xb::Value error_block_before);

// H_ZOVASTARTED: the started flag; set(true) sets it (it never goes back).
bool framework_started();
void set_framework_started();

// H_END. `message` absent: no message is shown or written. A detail set in
// the end state beforehand follows the message on the console only.
[[noreturn]] void H_END(int code = 0, std::optional<std::string> message = std::nullopt);

// H_END, H_ZOVASTARTED and H_SCREENBUF for stored expressions.
void register_end_functions(xb::Registry& r);

}  // namespace services
