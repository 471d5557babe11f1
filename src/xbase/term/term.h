// The console of one runtime: its screen, its keyboard and the terminal that
// presents them. Reached through xb::term() (the running runtime's), created
// on first use with a 25x80 headless terminal and an empty key script, so
// code and tests run without a terminal until one is set.
//
//   xb::HeadlessTerminal& t = xb::use_headless();       // tests
//   t.script().key("F4").keys("abc");
//   ... run the code under test ...
//   EXPECT_EQ(xb::screen().cell(5, 10).ch, 0xC9);
//
// The terminal is brought up to date (flush) before every wait for input,
// at the end of DISPEND's last level, and before a tone.
#pragma once

#include <memory>
#include <string_view>

#include "xbase/term/headless_terminal.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/screen.h"
#include "xbase/term/terminal.h"

namespace xb {

class Runtime;

// Where DEVPOS/DEVOUT go when SET DEVICE is not SCREEN. The printer module
// installs one; without one such output is dropped.
class DeviceSink {
 public:
  virtual ~DeviceSink() = default;
  virtual void pos(int row, int col) = 0;
  virtual void out(std::string_view bytes) = 0;
};

class Term {
 public:
  explicit Term(Runtime& runtime);
  ~Term();
  Term(const Term&) = delete;
  Term& operator=(const Term&) = delete;

  Runtime& runtime() { return runtime_; }
  Screen& screen() { return screen_; }
  Keyboard& keyboard() { return keyboard_; }
  Terminal& terminal() { return *terminal_; }
  // The terminal when it is a headless one, else nullptr.
  HeadlessTerminal* headless();

  // Replaces the terminal. The screen takes the terminal's size (contents
  // kept where they fit) and is shown on it at the next flush.
  void set_terminal(std::unique_ptr<Terminal> terminal);
  // Gives the terminal back (the screen keeps its size), leaving a headless
  // one in its place; the caller ends it.
  std::unique_ptr<Terminal> release_terminal();

  // Shows the screen when it changed since last shown and no DISPBEGIN is
  // open; `force` shows it in any case.
  void flush(bool force = false);

  // TONE: frequency in Hz, duration in ticks of 1/18.2 second (at most ten
  // seconds).
  void tone(double frequency, double ticks);

  DeviceSink* printer = nullptr;

 private:
  Runtime& runtime_;
  Screen screen_;
  Keyboard keyboard_;
  std::unique_ptr<Terminal> terminal_;
  std::uint64_t shown_version_ = ~std::uint64_t{0};
};

// The running runtime's console and its parts.
Term& term();
Screen& screen();
Keyboard& keyboard();

// Puts a fresh headless terminal of that size on the running runtime and
// returns it (the runtime owns it).
HeadlessTerminal& use_headless(int rows = 25, int cols = 80);

}  // namespace xb
