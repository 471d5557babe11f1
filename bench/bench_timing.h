// What the benchmark drivers measure with: wall-clock seconds since a moment
// and the process's peak resident memory.
#pragma once

#include <sys/resource.h>

#include <chrono>

namespace bench {

using Timer = std::chrono::steady_clock;

inline double since(Timer::time_point t) { return std::chrono::duration<double>(Timer::now() - t).count(); }

// Peak resident memory so far, in MB.
inline long peak_mb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

}  // namespace bench
