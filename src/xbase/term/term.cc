/*
 * Ties a runtime's screen to the terminal that presents it. Drawing only raises the screen's
 * version; flush presents it when that differs from the version last shown. Replacing the terminal
 * resets the shown version, since the new one has displayed nothing yet.
 */
#include "xbase/term/term.h"

#include <algorithm>

#include "xbase/runtime.h"

namespace xb {

Term::Term(Runtime& runtime)
    : runtime_(runtime), keyboard_(*this), terminal_(std::make_unique<HeadlessTerminal>()) {
  screen_.resize(terminal_->rows(), terminal_->cols());
}

Term::~Term() = default;

HeadlessTerminal* Term::headless() { return dynamic_cast<HeadlessTerminal*>(terminal_.get()); }

void Term::set_terminal(std::unique_ptr<Terminal> terminal) {
  terminal_ = std::move(terminal);
  screen_.resize(terminal_->rows(), terminal_->cols());
  shown_version_ = ~std::uint64_t{0};
}

std::unique_ptr<Terminal> Term::release_terminal() {
  auto previous = std::move(terminal_);
  terminal_ = std::make_unique<HeadlessTerminal>(screen_.rows(), screen_.cols());
  shown_version_ = ~std::uint64_t{0};
  return previous;
}

void Term::flush(bool force) {
  if (!force && (screen_.disp_count() > 0 || screen_.version() == shown_version_)) return;
  terminal_->present(screen_);
  shown_version_ = screen_.version();
}

void Term::tone(double frequency, double ticks) {
  // The terminal may hold for the whole tone, so pending changes are shown first.
  flush();
  // A signal never holds the program for long, whatever it is asked.
  const double seconds = ticks > 0 ? std::min(ticks / 18.2, 10.0) : 0.0;
  // 9 ticks last about 0.49 seconds; 200 ticks would be about 11 and are cut to 10.
  terminal_->tone(runtime_.clock(), frequency, seconds);
}

Term& term() { return rt().state<Term>(); }
Screen& screen() { return term().screen(); }
Keyboard& keyboard() { return term().keyboard(); }

HeadlessTerminal& use_headless(int rows, int cols) {
  auto t = std::make_unique<HeadlessTerminal>(rows, cols);
  // Moving the pointer does not move the object, so this reference holds until the terminal is
  // replaced.
  HeadlessTerminal& ref = *t;
  term().set_terminal(std::move(t));
  return ref;
}

}  // namespace xb
