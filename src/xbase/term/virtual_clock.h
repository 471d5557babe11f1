// A clock for tests and scripted runs whose time moves only when somebody
// waits: sleep() returns at once with the time advanced, and callbacks
// scheduled at virtual times run, in time order, as the time passes them.
// So one runtime can release a lock at second 3 while another waits in its
// retry loop, and a program that waits 11 x 1 second runs in no time.
//
// A callback runs with the clock already at its time; it may schedule more
// callbacks and may sleep (time then moves on from there). Not thread-safe.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "xbase/clock.h"

namespace xb {

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(Date today = Date::from_ymd(2025, 1, 15), double seconds = 9 * 3600.0)
      : today_(today), seconds_(seconds) {}

  double seconds() override { return seconds_; }
  Date today() override { return today_; }
  double monotonic() override { return elapsed_; }
  void sleep(double s) override { advance(s); }

  // Sets the date and time of day; the monotonic time is not touched.
  void set(Date today, double seconds) {
    today_ = today;
    seconds_ = seconds;
  }
  // Moves time forward by s seconds (none when s <= 0), running the
  // callbacks that fall due on the way.
  void advance(double s);

  // Runs fn when the monotonic time reaches `when` (at the next wait when it
  // already has).
  void at(double when, std::function<void()> fn);
  // Runs fn `delay` seconds from now.
  void after(double delay, std::function<void()> fn) { at(elapsed_ + delay, std::move(fn)); }
  // The monotonic time of the next callback, if any.
  std::optional<double> next_due() const;

 private:
  struct Pending {
    double when;
    long order;
    std::function<void()> fn;
  };
  void move_to(double t);

  Date today_;
  double seconds_;
  double elapsed_ = 0;
  long next_order_ = 0;
  std::vector<Pending> pending_;
};

}  // namespace xb
