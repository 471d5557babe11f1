/*
 * Time goes from one pending callback to the next until a target is reached, and the clock is
 * moved before each callback is called.
 */
#include "xbase/term/virtual_clock.h"

#include <algorithm>

namespace xb {

void VirtualClock::move_to(double t) {
  // Time never runs back: after a callback that slept past the outer target, the final move does
  // nothing.
  if (t <= elapsed_) return;
  seconds_ += t - elapsed_;
  elapsed_ = t;
  while (seconds_ >= 86400.0) {
    seconds_ -= 86400.0;
    today_.day += 1;
  }
}

void VirtualClock::advance(double s) {
  const double target = elapsed_ + (s > 0 ? s : 0);
  for (;;) {
    auto next = std::min_element(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
      return a.when < b.when || (a.when == b.when && a.order < b.order);
    });
    if (next == pending_.end() || next->when > target) break;
    // Taken off the list first, because fn may call at() or advance() and so invalidate the
    // iterator.
    Pending due = std::move(*next);
    pending_.erase(next);
    move_to(due.when);
    due.fn();
  }
  move_to(target);
}

void VirtualClock::at(double when, std::function<void()> fn) {
  pending_.push_back(Pending{when, next_order_++, std::move(fn)});
}

std::optional<double> VirtualClock::next_due() const {
  if (pending_.empty()) return std::nullopt;
  double best = pending_.front().when;
  for (const Pending& p : pending_) best = std::min(best, p.when);
  return best;
}

}  // namespace xb
