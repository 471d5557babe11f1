// A terminal presents the screen and delivers raw input: keys already in
// their INKEY codes, and mouse buttons, moves and the wheel as they happen.
// The keyboard (keyboard.h) turns mouse events into codes, tells double
// clicks and keeps the type-ahead buffer; a terminal does none of that.
//
// Two kinds exist: CursesTerminal on a real terminal and HeadlessTerminal for
// tests and scripted runs. A terminal never waits on its own: every wait
// goes through wait(), which sleeps on the runtime's clock.
#pragma once

#include <optional>

#include "xbase/clock.h"

namespace xb {

class Screen;

struct InputEvent {
  enum class Kind { Key, Press, Release, Move, WheelUp, WheelDown };
  enum Button { kLeft = 0, kRight = 1, kMiddle = 2 };

  Kind kind = Kind::Key;
  int key = 0;     // Key: the INKEY code
  int button = 0;  // Press, Release: kLeft, kRight or kMiddle
  int row = 0;     // mouse events: the cell under the mouse
  int col = 0;

  static InputEvent of_key(int code) { return InputEvent{Kind::Key, code, 0, 0, 0}; }
  static InputEvent mouse(Kind k, int row, int col, int button = kLeft) { return InputEvent{k, 0, button, row, col}; }
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // The size the terminal offers.
  virtual int rows() const = 0;
  virtual int cols() const = 0;

  // Shows the screen as it is now.
  virtual void present(const Screen& screen) = 0;

  // The next input event that has arrived by `now` (the clock's monotonic
  // time), without waiting.
  virtual std::optional<InputEvent> poll(double now) = 0;

  // Idles until input may have arrived, at most `seconds` (an infinite value
  // means "as long as it takes"), sleeping on the clock.
  virtual void wait(Clock& clock, double seconds) = 0;

  // Drops input that has arrived but not been read (CLEAR TYPEAHEAD). A
  // terminal whose input is a script keeps it and answers false.
  virtual bool discard_input() = 0;

  // A signal of a frequency (Hz) and duration (seconds); a terminal that
  // sounds it holds for the duration on the clock.
  virtual void tone(Clock& clock, double frequency, double seconds) = 0;

  // Whether a mouse can be used.
  virtual bool has_mouse() const = 0;

  // Leaves the terminal to another program until resume(): the terminal's
  // own modes back, the mouse reports off. resume() takes it back and shows
  // the last screen again. device() is the descriptor of the terminal
  // device such a program gets as its input and outputs (-1: the process's
  // own standard ones).
  virtual void suspend() {}
  virtual void resume() {}
  virtual int device() const { return -1; }
};

}  // namespace xb
