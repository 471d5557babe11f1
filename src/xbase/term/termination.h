// A request from outside to end the program: SIGTERM, or SIGHUP when the
// terminal is closed.
//
// The signal handler only notes the signal. The key wait (Keyboard::inkey)
// looks at the note each time round and hands it to the handler the program
// installed in the runtime (TerminationHandler), which ends the program in
// order (tables flushed and closed, locks released, terminal put back,
// console lines written). Without an installed handler the wait throws
// xb::ProgramEnd with 128 + the signal number. A second signal of the kind
// while the first is still waiting to be handled (the program is busy and
// does not come back to a key wait) ends the process at once, after the
// terminal has been put back when curses owns one.
//
// install_termination_signals() and remove_termination_signals() are
// called by TerminalSession around a program's run.
#pragma once

#include <functional>

namespace xb {

// The running program's answer to a termination request (a module state of
// the runtime: rt().state<TerminationHandler>()). It is expected not to
// return.
struct TerminationHandler {
  std::function<void(int signal)> end;
};

// What a key wait does with a noted request: the handler, then (when it
// returns or there is none) throws ProgramEnd{128 + signal}.
[[noreturn]] void terminate_program(int signal);

void install_termination_signals();
void remove_termination_signals();

// Notes a termination request as the signal handler would (a hang-up seen
// by a read of the terminal). Async-signal-safe.
void request_termination(int signal) noexcept;
// The signal of a request not yet handled, and forgets it; 0 when none.
int take_termination() noexcept;

// What a second signal runs before the process dies: put back the terminal.
// Must be async-signal-safe; nullptr for none.
void set_termination_last_resort(void (*restore)()) noexcept;

}  // namespace xb
