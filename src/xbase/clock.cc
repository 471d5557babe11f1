/*
 * Reads wall time and date through localtime_r and measures waits on steady_clock, which changes
 * to the system time do not move, while the fake clock moves its own counters.
 */
#include "xbase/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace xb {

double RealClock::seconds() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // to_time_t may round up, making this negative; the sum below then drops it.
  const double frac = duration<double>(now.time_since_epoch()).count() - static_cast<double>(t);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + (frac > 0 ? frac : 0);
}

Date RealClock::today() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return Date::from_ymd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

double RealClock::monotonic() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::sleep(double s) {
  if (s > 0) std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

void FakeClock::advance(double s) {
  if (s <= 0) return;
  elapsed_ += s;
  seconds_ += s;
  // 1000 seconds from 86000 give 600 on the next day.
  while (seconds_ >= 86400.0) {
    seconds_ -= 86400.0;
    today_.day += 1;
  }
}

}  // namespace xb
