// The console of a program from start to end: what both programs' main()
// calls to get a terminal, and to put it back.
//
//   xb::Runtime runtime;
//   xb::RuntimeScope scope(runtime);
//   xb::TerminalSession session(runtime);
//   if (int code = session.open(std::cerr)) return code;   // no terminal
//   int code = session.run([&] { ...the program...; return 0; });
//   ...close and flush the tables...
//   session.close();          // the terminal is back: console lines may follow
//   return code;
//
// How the console is chosen (TerminalOptions::from_environment):
//   VARMOLT_HEADLESS=<file>  run on a 25x80 headless terminal fed by the key
//                            script in <file> (syntax in key_script.h), with a
//                            virtual clock starting at the real date and
//                            time, so waits take no time; at close() the
//                            final screen is written as UTF-8 text rows to
//                            the file named by VARMOLT_DUMP (when set).
//                            VARMOLT_REAL_CLOCK=1 keeps the real clock instead
//                            (for runs that wait on another process).
//   otherwise                ncurses on /dev/tty, so standard output carries
//                            only the program's console lines.
//   BOX_SD=ON                bytes are shown through code page 437.
// Without a terminal and without VARMOLT_HEADLESS, or on a terminal the
// program cannot run on (no cursor addressing, a window under 80x25), open()
// writes a clear message and returns 1. From open() to close() SIGTERM and
// SIGHUP are requests to end in order (termination.h).
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace xb {

class Runtime;

// Exit codes of open() and run() of their own.
inline constexpr int kExitNoTerminal = 1;
inline constexpr int kExitScriptExhausted = 4;

struct TerminalOptions {
  std::string headless_script;  // path of a key-script file; empty: a real terminal
  std::string dump_file;        // where a headless run leaves its final screen
  std::string device = "/dev/tty";
  bool box_sd = false;
  bool real_clock = false;  // a headless run on the machine's clock

  static TerminalOptions from_environment();
};

class TerminalSession {
 public:
  explicit TerminalSession(Runtime& runtime);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Sets up the runtime's terminal. Returns 0, or an exit code after writing
  // why to `err`.
  int open(std::ostream& err, const TerminalOptions& options = TerminalOptions::from_environment());

  // Runs the program and gives its exit code: the body's result, the code
  // of an xb::ProgramEnd, or kExitScriptExhausted (with a message on `err`)
  // when a headless run waits for a key its script does not hold.
  int run(const std::function<int()>& body, std::ostream& err);

  // Puts the terminal back (ncurses ended) and writes the headless dump.
  // Called by the destructor too; later calls do nothing.
  void close();

 private:
  Runtime& runtime_;
  TerminalOptions options_;
  bool open_ = false;
};

}  // namespace xb
