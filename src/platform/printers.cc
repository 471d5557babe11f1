#include "platform/printers.h"

#include <csignal>
#include <cstdio>
#include <mutex>

#include "xbase/io/printer.h"

namespace platform {

namespace {

struct Probe {
  std::mutex mutex;
  std::function<bool()> probe;
};

Probe& probe_state() {
  static Probe p;
  return p;
}

// The standard output of a command run through the shell; false when it
// could not run or did not exit with 0.
bool command_output(const char* command, std::string& out) {
  FILE* f = ::popen(command, "r");
  if (!f) return false;
  char buf[512];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  return ::pclose(f) == 0;
}

}  // namespace

void install_printer_ports() {
  std::signal(SIGPIPE, SIG_IGN);
  xb::io::set_port_command([](const std::string&) { return std::string(kPortCommand); });
}

bool cups_default_accepts() {
  std::string line;
  if (!command_output("LC_ALL=C lpstat -d 2>/dev/null", line)) return false;
  // "system default destination: NAME"
  const std::size_t colon = line.find(": ");
  if (colon == std::string::npos) return false;
  std::string name = line.substr(colon + 2);
  while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
  if (name.empty() || name.find_first_of(" '\"\\$`;|&") != std::string::npos) return false;
  std::string accepting;
  if (!command_output(("LC_ALL=C lpstat -a '" + name + "' 2>/dev/null").c_str(), accepting)) return false;
  return accepting.rfind(name + " accepting requests", 0) == 0;
}

bool printer_ready() {
  std::function<bool()> probe;
  {
    std::lock_guard lock(probe_state().mutex);
    probe = probe_state().probe;
  }
  return probe ? probe() : cups_default_accepts();
}

void set_printer_probe(std::function<bool()> probe) {
  std::lock_guard lock(probe_state().mutex);
  probe_state().probe = std::move(probe);
}

}  // namespace platform
