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

#include <vector>

namespace platform {

// A printer of the system as the print dialog offers it.
struct SystemPrinter {
  std::string name;
  bool is_default = false;
};

// The CUPS destinations (`lpstat -e`) with the default marked (`lpstat -d`),
// asked with LC_ALL=C through an argument vector. Empty, without a message
// and without waiting long, when lpstat is missing, no scheduler answers or
// the output has another shape.
std::vector<SystemPrinter> cups_printers();
// Whether a named CUPS queue is enabled (`lpstat -p`) and accepting jobs
// (`lpstat -a`).
bool cups_queue_ready(const std::string& name);

// The printer list file of the utility edition: one printer per line,
// fields separated by ";", at least five text fields each; empty lines are
// skipped. The records of the file, or nothing when it is missing or any
// other line is malformed.
std::vector<std::vector<std::string>> read_printer_list_file(const std::string& path);
// The records of the printer list file, read on the first call and kept for
// the life of the process (an empty list when it was missing or malformed).
const std::vector<std::vector<std::string>>& cached_printer_list(const std::string& path);
// Forgets the kept list (tests).
void forget_printer_list();

// GETPRINTERS: names, or {field 1..4} records when `full`; with
// `local_only` only the printers whose field 3 begins with "LOCAL".
struct ListedPrinter {
  std::vector<std::string> fields;  // 1 (name) or 4 fields
};
std::vector<ListedPrinter> GETPRINTERS(const std::vector<std::vector<std::string>>& list, bool full,
                                       bool local_only);
// GETDEFAULTPRINTER: the first printer whose field 5 begins with "D", else "".
std::string GETDEFAULTPRINTER(const std::vector<std::vector<std::string>>& list);

}  // namespace platform
