// Time as the runtime sees it. Every wait, retry, poll and timeout goes
// through the runtime's clock, so tests can replace it.
#pragma once

#include "xbase/date.h"

namespace xb {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since local midnight, with fractions (SECONDS(), TIME()).
  virtual double seconds() = 0;
  // Today's local date (DATE()).
  virtual Date today() = 0;
  // A monotonic count of seconds for measuring waits.
  virtual double monotonic() = 0;
  // Waits the given number of seconds.
  virtual void sleep(double seconds) = 0;
};

// The machine's clock.
class RealClock final : public Clock {
 public:
  double seconds() override;
  Date today() override;
  double monotonic() override;
  void sleep(double seconds) override;
};

// A clock that stands still until told: today and the time of day are set by
// the test; sleeping advances it at once.
class FakeClock : public Clock {
 public:
  FakeClock(Date today = Date::from_ymd(2025, 1, 15), double seconds = 9 * 3600.0) : today_(today), seconds_(seconds) {}
  double seconds() override { return seconds_; }
  Date today() override { return today_; }
  double monotonic() override { return elapsed_; }
  void sleep(double s) override { advance(s); }

  void set(Date today, double seconds) {
    today_ = today;
    seconds_ = seconds;
  }
  // Moves time forward, across midnight when it comes to that.
  void advance(double s);

 private:
  Date today_;
  double seconds_;
  double elapsed_ = 0;
};

}  // namespace xb
