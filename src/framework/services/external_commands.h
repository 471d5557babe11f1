// External commands on the terminal: H_DOS, and X_WWWRUND, which opens a web
// page through the general command "RUND".
//
// H_DOS(command, clear, echo): the terminal is left to the command and taken
// back afterwards with the screen as it was (cursor, colour and position
// kept). A text is a command line for /bin/sh -c (stored scripts write
// them); an array {program, arguments...} runs that program with those
// arguments and no shell, so nothing in them is ever parsed. With `clear`
// the terminal is cleared first (white on black) and afterwards
// "Tastati orice pentru continuare..." waits for a key; with `echo` the
// program name + " - " + the current directory + ">" + the command and an
// empty line are shown first. A program that cannot be started is named
// with the system's reason, as a shell would. The result is always 0:
// callers check the files a command makes.
//
// X_WWWRUND(address): the PRIVATE X_1 = {browser, address} (browser: the
// environment's H_EXEHTM, else "iexplore"), then the general command
// "RUND". True.
#pragma once

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

int H_DOS(const xb::Value& command, bool clear, bool echo);
bool X_WWWRUND(const std::string& address);

void register_external_command_functions(xb::Registry& r);

}  // namespace services
