// The terminal of tests and scripted runs: a grid of a chosen size with no
// device behind it. Input comes from a KeyScript; tones are recorded, never
// played or slept; present() keeps a copy of the screen for dumps.
//
// A wait for ever (INKEY(0)) with the script used up throws ScriptExhausted
// with the screen dump, so a test fails at once instead of hanging. So does
// idling more than idle_limit() seconds of clock time after the script ran
// out (a loop polling with timeouts for a key that never comes).
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "xbase/term/key_script.h"
#include "xbase/term/screen.h"
#include "xbase/term/terminal.h"

namespace xb {

struct ScriptExhausted : std::exception {
  std::string message;  // what was waiting, and how many events had come
  std::string dump;     // the screen as text (screen_text)
  std::string full;     // both, for what()
  const char* what() const noexcept override { return full.c_str(); }
};

struct RecordedTone {
  double frequency;
  double seconds;
  double at;  // the clock's monotonic time when it sounded
};

class HeadlessTerminal final : public Terminal {
 public:
  explicit HeadlessTerminal(int rows = 25, int cols = 80) : shown_(rows, cols), rows_(rows), cols_(cols) {}

  // The events still to come; tests append to it.
  KeyScript& script() { return script_; }

  int rows() const override { return rows_; }
  int cols() const override { return cols_; }
  void present(const Screen& screen) override;
  std::optional<InputEvent> poll(double now) override;
  void wait(Clock& clock, double seconds) override;
  bool discard_input() override { return false; }
  void tone(Clock& clock, double frequency, double seconds) override;
  bool has_mouse() const override { return mouse_; }
  // Suspensions are recorded: how many, and whether one is going on.
  void suspend() override {
    ++suspensions_;
    suspended_ = true;
  }
  void resume() override { suspended_ = false; }
  int suspensions() const { return suspensions_; }
  bool suspended() const { return suspended_; }

  void set_mouse(bool present) { mouse_ = present; }
  double idle_limit() const { return idle_limit_; }
  void set_idle_limit(double seconds) { idle_limit_ = seconds; }

  // The screen as last presented.
  const Screen& shown() const { return shown_; }
  std::string dump() const;
  std::string dump_attributes() const;

  const std::vector<RecordedTone>& tones() const { return tones_; }
  long polls() const { return polls_; }
  long delivered() const { return delivered_; }

 private:
  void start(double now);
  [[noreturn]] void exhausted(const std::string& why) const;

  Screen shown_;
  int rows_;
  int cols_;
  KeyScript script_;
  std::vector<RecordedTone> tones_;
  bool mouse_ = true;
  int suspensions_ = 0;
  bool suspended_ = false;
  bool started_ = false;
  long polls_ = 0;
  long delivered_ = 0;
  double last_delivery_ = 0;
  double idle_since_exhausted_ = 0;
  double idle_limit_ = 3600;
};

}  // namespace xb
