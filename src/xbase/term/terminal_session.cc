/*
 * Sets up a runtime's console, runs the program body on it and takes the console down again.
 * open() picks a scripted headless terminal or a curses one from the options, run() turns the
 * exceptions that end a program into exit codes, and close() writes the dump or gives the real
 * terminal back. The open_ flag links them: it is set only once open() has succeeded, and close()
 * does nothing without it.
 */
#include "xbase/term/terminal_session.h"
#include "xbase/blanks.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>

#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/term/curses_terminal.h"
#include "xbase/term/screen_text.h"
#include "xbase/term/term.h"
#include "xbase/term/termination.h"
#include "xbase/term/virtual_clock.h"

namespace xb {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string trimmed_upper(const std::string& s) {
  return upper_name(trim(s));
}

}  // namespace

TerminalOptions TerminalOptions::from_environment() {
  TerminalOptions o;
  o.headless_script = env("VARMOLT_HEADLESS");
  o.dump_file = env("VARMOLT_DUMP");
  // Case and surrounding blanks do not matter here, so " on " counts, while the real clock needs
  // exactly "1".
  o.box_sd = trimmed_upper(env("BOX_SD")) == "ON";
  o.real_clock = env("VARMOLT_REAL_CLOCK") == "1";
  return o;
}

TerminalSession::TerminalSession(Runtime& runtime) : runtime_(runtime) {}

TerminalSession::~TerminalSession() { close(); }

int TerminalSession::open(std::ostream& err, const TerminalOptions& options) {
  options_ = options;
  // term() finds the console of the running runtime, so this one has to be current before the
  // call.
  RuntimeScope scope(runtime_);
  Term& t = term();
  if (!options.headless_script.empty()) {
    std::ifstream in(options.headless_script, std::ios::binary);
    if (!in) {
      err << "VARMOLT_HEADLESS: cannot read the key script " << options.headless_script << "\n";
      return kExitNoTerminal;
    }
    std::ostringstream text;
    text << in.rdbuf();
    KeyScript script;
    try {
      // The script is parsed before the clock or terminal is replaced, so a syntax error leaves
      // the runtime as it was.
      script = parse_key_script(text.str());
    } catch (const KeyScriptError& e) {
      err << "VARMOLT_HEADLESS: " << options.headless_script << ":" << e.line << ": " << e.message << "\n";
      return kExitNoTerminal;
    }
    RealClock real;
    if (options.real_clock) {
      runtime_.set_clock(std::make_unique<RealClock>());
    } else {
      // The real clock is read once for the starting date and time; from then on the virtual one
      // goes its own way.
      runtime_.set_clock(std::make_unique<VirtualClock>(real.today(), real.seconds()));
    }
    auto headless = std::make_unique<HeadlessTerminal>();
    headless->script() = std::move(script);
    t.set_terminal(std::move(headless));
  } else {
    std::setlocale(LC_CTYPE, "");  // UTF-8 output needs the locale's character type
    std::string why;
    bool unsuitable = false;
    auto curses = CursesTerminal::open(options.device, why, unsuitable);
    // Both failures give the same exit code. They differ in the message: an unsuitable terminal
    // gets only its reason, a missing one also gets advice on how to start.
    if (!curses && unsuitable) {
      err << "VARMOLT: " << why << "\n";
      return kExitNoTerminal;
    }
    if (!curses) {
      err << "VARMOLT: no terminal to run on (" << why
          << "). Start it from a terminal, or set VARMOLT_HEADLESS to a key-script file.\n";
      return kExitNoTerminal;
    }
    t.set_terminal(std::move(curses));
  }
  t.screen().set_code_page(options.box_sd ? CodePage::Cp437 : CodePage::Cp852);
  install_termination_signals();
  // Set last, so after a failed open() the destructor's close() has nothing to undo.
  open_ = true;
  return 0;
}

int TerminalSession::run(const std::function<int()>& body, std::ostream& err) {
  try {
    return body();
  } catch (const ProgramEnd& end) {
    // The exception has already unwound the body by now, so its local objects are destroyed before
    // the code is returned. Exceptions of other types pass through to the caller.
    return end.code;
  } catch (const ScriptExhausted& e) {
    err << "VARMOLT_HEADLESS: " << e.message << "\n";
    return kExitScriptExhausted;
  }
}

void TerminalSession::close() {
  if (!open_) return;
  // Cleared before the work starts, so a second call, such as the destructor's after an explicit
  // close(), returns at once.
  open_ = false;
  remove_termination_signals();
  RuntimeScope scope(runtime_);
  Term& t = term();
  if (t.headless()) {
    if (!options_.dump_file.empty()) {
      // An earlier dump in the same file is overwritten, not appended to.
      std::ofstream out(options_.dump_file, std::ios::binary | std::ios::trunc);
      out << screen_text(t.screen());
    }
    // The headless terminal stays installed, so the final screen can still be read after closing.
    return;
  }
  // Shows the last changes while the real terminal is still attached; with a DISPBEGIN left open
  // they are not shown.
  t.flush();
  // The runtime gets a headless terminal in exchange, so later screen output still has somewhere
  // to go. The real one is owned here and destroyed on return.
  std::unique_ptr<Terminal> gone = t.release_terminal();
  if (auto* curses = dynamic_cast<CursesTerminal*>(gone.get())) curses->close();
}

}  // namespace xb
