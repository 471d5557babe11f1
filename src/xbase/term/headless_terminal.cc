/*
 * Feeds scripted events to a program one at a time and turns a wait that the script can no longer
 * end into an exception. poll() delivers the front step once its poll count and its due time are
 * both reached; wait() only sleeps towards that moment and removes nothing. Each delivery is the
 * base for the next step's delay.
 */
#include "xbase/term/headless_terminal.h"

#include <algorithm>
#include <cmath>

#include "xbase/term/screen_text.h"
#include "xbase/term/virtual_clock.h"

namespace xb {

namespace {

// When the first step may arrive, by time alone (its poll condition apart).
double due_time(const ScriptStep& step, double last_delivery) {
  // The later condition wins: with the last delivery at 10 and a delay of 2, an at_time of 15
  // gives 15, but one of 11 gives 12.
  double due = last_delivery + step.delay;
  if (step.at_time) due = std::max(due, *step.at_time);
  return due;
}

}  // namespace

void HeadlessTerminal::start(double now) {
  if (started_) return;
  started_ = true;
  last_delivery_ = now;  // delays of the first event count from here
}

void HeadlessTerminal::present(const Screen& screen) { shown_ = screen; }

std::optional<InputEvent> HeadlessTerminal::poll(double now) {
  ++polls_;
  start(now);
  auto& steps = script_.steps();
  if (steps.empty()) return std::nullopt;
  const ScriptStep& step = steps.front();
  if (step.at_poll && polls_ < *step.at_poll) return std::nullopt;
  if (now < due_time(step, last_delivery_)) return std::nullopt;
  // Copied before pop_front(), which destroys the element that step refers to.
  InputEvent e = step.event;
  steps.pop_front();
  last_delivery_ = now;
  ++delivered_;
  idle_since_exhausted_ = 0;
  return e;
}

void HeadlessTerminal::wait(Clock& clock, double seconds) {
  const double now = clock.monotonic();
  start(now);
  const auto& steps = script_.steps();
  if (!steps.empty()) {
    const ScriptStep& step = steps.front();
    if (step.at_poll && polls_ < *step.at_poll) return;  // the polls bring it
    const double due = due_time(step, last_delivery_);
    // Sleeps no longer than the caller asked: an event due in 5 seconds with a limit of 2 sleeps
    // 2.
    if (due > now) clock.sleep(std::min(due - now, seconds));
    return;
  }
  if (std::isinf(seconds)) {
    if (auto* virtual_clock = dynamic_cast<VirtualClock*>(&clock)) {
      if (auto next = virtual_clock->next_due()) {
        // Something scheduled may still add input.
        clock.sleep(std::max(*next - now, 0.0));
        return;
      }
    }
    exhausted("a key was awaited without time limit");
  }
  // Counted before sleeping: with a limit of 3600, the fourth wait of 1000 seconds throws at once.
  idle_since_exhausted_ += seconds;
  if (idle_since_exhausted_ > idle_limit_) exhausted("keys were polled for longer than the idle limit");
  clock.sleep(seconds);
}

void HeadlessTerminal::tone(Clock& clock, double frequency, double seconds) {
  tones_.push_back(RecordedTone{frequency, seconds, clock.monotonic()});
}

std::string HeadlessTerminal::dump() const { return screen_text(shown_); }

std::string HeadlessTerminal::dump_attributes() const { return screen_attributes(shown_); }

void HeadlessTerminal::exhausted(const std::string& why) const {
  ScriptExhausted e;
  e.message = "key script exhausted: " + why + " after " + std::to_string(delivered_) + " scripted events";
  e.dump = dump();
  e.full = e.message + "\nscreen:\n" + e.dump;
  throw e;
}

}  // namespace xb
