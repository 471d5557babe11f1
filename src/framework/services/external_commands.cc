/*
 * Runs commands outside the program. H_DOS hands the terminal over for the length of a command,
 * optionally clearing the screen, echoing the command and waiting for a key, then takes the
 * terminal back. X_WWWRUND opens an address in a browser through the general command RUND.
 */
#include "framework/services/external_commands.h"

#include <unistd.h>

#include "framework/services/app_records.h"
#include "framework/services/gcmd.h"
#include "framework/ui/guards.h"
#include "framework/ui/texts.h"
#include "platform/programs.h"
#include "platform/workstation.h"
#include "xbase/runtime.h"
#include "xbase/term/term.h"
#include "xbase/term/terminal.h"
#include "xbase/variables.h"

namespace services {

using xb::Value;

namespace {

// Resets attributes, sets white on black, moves the cursor home and erases the screen.
constexpr char kClear[] = "\x1B[0m\x1B[37;40m\x1B[H\x1B[2J";

std::string current_dir() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// The command as shown by the echo: the words of an array joined by blanks.
std::string shown(const Value& command) {
  if (command.is_string()) return command.str();
  std::string out;
  for (const Value& v : command.arr().items) {
    if (!out.empty()) out += ' ';
    out += v.is_string() ? v.str() : std::string();
  }
  return out;
}

void run(const Value& command, int device) {
  // A string goes to the shell as one line, while an array is passed as separate arguments. An
  // element that is not a string becomes an empty argument, so the later ones keep their
  // positions.
  if (command.is_string()) {
    platform::run_shell_on(command.str(), device);
    return;
  }
  std::vector<std::string> argv;
  for (const Value& v : command.arr().items) argv.push_back(v.is_string() ? v.str() : std::string());
  const platform::ProgramRun r = platform::run_program_on(argv, device);
  // Reports only a program that could not be started; the exit status of one that ran is not
  // looked at.
  if (!r.started) platform::write_on(device, (argv.empty() ? std::string() : argv[0]) + ": " + r.error + "\r\n");
}

// Leaves the terminal for the scope, and takes it back at the end.
class Suspension {
 public:
  Suspension() : t_(xb::term().terminal()) {
    // Pending screen output must go out before the terminal is given up, or it would mix with the
    // command's own.
    xb::term().flush(true);
    t_.suspend();
  }
  ~Suspension() {
    t_.resume();
    xb::term().flush(true);
  }
  Suspension(const Suspension&) = delete;
  Suspension& operator=(const Suspension&) = delete;
  int device() const { return t_.device(); }

 private:
  xb::Terminal& t_;
};

}  // namespace

int H_DOS(const Value& command, bool clear, bool echo) {
  if (!command.is_string() && !command.is_array()) return 0;
  ui::CursorKeeper cursor;
  ui::ColorKeeper colour;
  const bool headless = xb::term().headless() != nullptr;
  {
    Suspension away;
    const int device = away.device();
    if (clear) platform::write_on(device, kClear);
    if (echo) platform::write_on(device, program_name() + " - " + current_dir() + ">" + shown(command) + "\r\n\r\n");
    run(command, device);
    if (clear) {
      platform::write_on(device, std::string(ui::kMesAnyKey) + "...");
      // A scripted run takes the key from its script.
      if (!headless) platform::wait_key_on(device);
    }
  }
  // Read after the block above has ended, when the terminal has been resumed and the keyboard can
  // serve the scripted key.
  if (clear && headless) xb::keyboard().inkey(0.0);
  return 0;
}

bool X_WWWRUND(const std::string& address) {
  std::string browser = platform::env_or_empty("H_EXEHTM");
  if (browser.empty()) browser = "iexplore";
  xb::PrivateFrame frame;
  // Declared in a frame of its own, so X_1 exists while GCMD_EXEC runs and does not outlast this
  // call. The returned status is dropped: the answer is true either way.
  frame.declare("X_1", Value(xb::make_array({Value(browser), Value(address)})));
  std::string status;
  GCMD_EXEC("RUND", "", status);
  return true;
}

void register_external_command_functions(xb::Registry& r) {
  using xb::Args;
  r.add("H_DOS", [](Args& a) { return Value(H_DOS(a[0], a.logical(1), a.logical(2))); });
  r.add("X_WWWRUND", [](Args& a) { return Value(X_WWWRUND(a.str(0))); });
}

}  // namespace services
