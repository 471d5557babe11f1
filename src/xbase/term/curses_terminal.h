// The terminal of interactive runs: ncursesw drawing on a terminal device
// (normally /dev/tty, so standard output stays free for console lines),
// with our own reading of the keyboard and xterm mouse bytes
// (input_decoder.h).
//
// The screen is shown in UTF-8 through the code page of the screen (852, or
// 437 for BOX_SD). Its size is the terminal's, but never below 25x80: on a
// smaller terminal the top-left part shows. A resize is noticed at the next
// poll and the screen redrawn. Colours follow the classic attribute byte;
// bright colours use the terminal's 16 colours when it has them, bold
// otherwise.
//
// Where the locale cannot encode a character of the screen, frames, lines
// and shaded blocks are drawn with the terminal's alternate character set
// (which curses itself replaces by ASCII where the terminal has none), and
// any other such character as "?".
//
// A terminal the program cannot run on is refused at open with a message
// in the program's words: one without cursor addressing (TERM=dumb) and a
// window smaller than 80x25. Later resizes are followed as said above.
//
// Only one CursesTerminal may be open at a time in a process: while it is,
// fatal signals (SIGSEGV, SIGABRT, SIGINT, ...) put the terminal back
// before the process dies. SIGTERM and SIGHUP, and a hang-up seen by a
// read, are requests to end in order (termination.h). The destructor (or
// close()) puts it back on every other path. Not copyable.
#pragma once

#include <memory>
#include <string>

#include "xbase/term/terminal.h"

namespace xb {

class CursesTerminal final : public Terminal {
 public:
  // Opens the terminal on a device with the terminal type $TERM. On failure
  // returns nullptr and says why in `error`; `unsuitable` tells a terminal
  // the program cannot run on (then `error` is the whole message to show).
  static std::unique_ptr<CursesTerminal> open(const std::string& device, std::string& error, bool& unsuitable);
  static std::unique_ptr<CursesTerminal> open(const std::string& device, std::string& error) {
    bool unsuitable = false;
    return open(device, error, unsuitable);
  }
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  // Puts the terminal back as it was; the object is then unusable. Safe to
  // call more than once.
  void close();

  int rows() const override;
  int cols() const override;
  void present(const Screen& screen) override;
  std::optional<InputEvent> poll(double now) override;
  void wait(Clock& clock, double seconds) override;
  bool discard_input() override;
  void tone(Clock& clock, double frequency, double seconds) override;
  bool has_mouse() const override;
  void suspend() override;
  void resume() override;
  int device() const override;

 private:
  struct State;
  explicit CursesTerminal(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};

}  // namespace xb
