// The workstation's printers on Linux, through CUPS.
//
// The ports PRN and LPT1-LPT9 print through "lp -o raw" to the CUPS default
// destination (a site wanting a named queue sets its print device to
// "|lp -d NAME -o raw" instead). The readiness probe answers whether CUPS
// names a default destination that accepts jobs (`lpstat -d`, `lpstat -a`);
// tests replace it.
#pragma once

#include <functional>
#include <string>

namespace platform {

// The command a port is printed through.
inline constexpr const char* kPortCommand = "lp -o raw";

// Makes the runtime's printer device print the ports through kPortCommand
// (process-wide) and ignores SIGPIPE, so that a print command that stops
// reading is a write error, never the end of the program.
void install_printer_ports();

// Whether the local printer is ready: the probe set, else the CUPS one.
bool printer_ready();
// Replaces the probe (nullptr: back to the CUPS one).
void set_printer_probe(std::function<bool()> probe);

// The CUPS probe itself: the default destination named by `lpstat -d`, and
// whether `lpstat -a` lists it as accepting requests. False when either
// command is missing or fails.
bool cups_default_accepts();

}  // namespace platform
