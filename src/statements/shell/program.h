// What both programs share around their main procedure: the identity
// (H_APPLIDNT, H_APPLCODE), the start and end lines on the console, the
// registration of every module's routines, and the run on a terminal.
//
// run_program() is the whole of main(): it fills the process registry,
// makes a runtime, opens the console (TerminalSession: a headless terminal
// fed by VARMOLT_HEADLESS, else curses on /dev/tty), runs the main
// procedure, and when it ends (H_END throws xb::ProgramEnd) flushes, unlocks
// and closes every table, puts the terminal back and gives the exit code.
// While curses owns a terminal that is also standard output, the console
// lines are held back and written once the terminal is restored. A
// headless run whose key script runs out ends with code 4 and leaves in
// VARMOLT_DUMP the screen as it stood while the program waited.
#pragma once

#include <functional>
#include <string>

#include "xbase/registry.h"
#include "xbase/variables.h"

namespace shell {

struct Identity {
  std::string maker;
  std::string name;     // "VARMOLT"
  std::string version;  // "V 3.30"
  std::string year;
};

Identity varmolt_identity();
Identity utility_identity();

// Declares H_APPLIDNT and H_APPLCODE ("B") in the frame.
void declare_identity(xb::PrivateFrame& frame, const Identity& id);

// The time of day of the runtime's clock, "hh:mm:ss".
std::string time_of_day();
// name + " " + version + " inceput : " + the time.
void write_start_line();
// X_END: the end line (" sfirsit : "), then an empty line.
void X_END();

// Registers the routines of every module, the shell's own last.
void register_program_functions(xb::Registry& r, bool utility = false);

// main() of a program: `utility` chooses the Linux edition's branches.
int run_program(const std::function<void()>& main_procedure, bool utility);

}  // namespace shell
