// Programs started on the terminal: a program with its argument vector (no
// shell), or a command line for /bin/sh -c (written by the author of a
// stored script, never built from user text). The child gets the terminal
// device as its standard input and outputs (the process's own when -1), the
// default signal handling, and runs to its end; meanwhile this process
// ignores the interrupt and quit keys, which belong to the child.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ProgramRun {
  bool started = false;
  int status = -1;    // the exit status, 128 + signal when killed
  std::string error;  // why it could not be started
};

ProgramRun run_program_on(const std::vector<std::string>& argv, int device);
ProgramRun run_shell_on(const std::string& command, int device);

// Writes the text on the device (standard output when -1).
void write_on(int device, const std::string& text);
// Waits for one key on a terminal device (one byte read in raw mode; the
// modes put back). False when the device cannot be read.
bool wait_key_on(int device);

}  // namespace platform
