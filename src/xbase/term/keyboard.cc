/*
 * Merges stuffed key codes and terminal events into one queue and serves INKEY and NEXTKEY from
 * it. read_terminal polls one event, translate updates the mouse state and gives its code, and the
 * entry remembers that it came from the terminal. That mark decides what counts against the
 * capacity and what clear may remove. inkey empties the queue before it polls, and sleeps only
 * when both have nothing.
 */
#include "xbase/term/keyboard.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/term/termination.h"

namespace xb {

std::size_t Keyboard::capacity() const {
  return static_cast<std::size_t>(std::clamp(term_.runtime().settings.typeahead, 16, 65536));
}

int Keyboard::mask_or_default(int mask) const { return mask < 0 ? term_.runtime().settings.event_mask : mask; }

int Keyboard::translate(const InputEvent& e, double now) {
  using Kind = InputEvent::Kind;
  if (e.kind == Kind::Key) return e.key;
  // The position is stored before the kind is examined, so a middle button, which gives no code,
  // still moves it.
  mouse_row_ = e.row;
  mouse_col_ = e.col;
  switch (e.kind) {
    case Kind::Move:
      return key::kMouseMove;
    case Kind::WheelUp:
      return key::kWheelUp;
    case Kind::WheelDown:
      return key::kWheelDown;
    case Kind::Press: {
      if (e.button == InputEvent::kMiddle) return 0;
      const bool left = e.button == InputEvent::kLeft;
      (left ? left_down_ : right_down_) = true;
      const bool second = last_press_.button == e.button && last_press_.row == e.row && last_press_.col == e.col &&
                          now - last_press_.at <= double_click_;
      if (second) {
        // Button -1 matches no press, so three quick left presses on one cell give 1002, 1006 and
        // 1002.
        last_press_.button = -1;  // a third press starts over
        return left ? key::kLeftDouble : key::kRightDouble;
      }
      last_press_ = LastPress{e.button, e.row, e.col, now};
      return left ? key::kLeftDown : key::kRightDown;
    }
    case Kind::Release:
      if (e.button == InputEvent::kMiddle) return 0;
      if (e.button == InputEvent::kLeft) {
        left_down_ = false;
        return key::kLeftUp;
      }
      right_down_ = false;
      return key::kRightUp;
    default:
      return 0;
  }
}

// True means an event was read, not that a code was queued: translate may have returned 0.
bool Keyboard::read_terminal() {
  const double now = term_.runtime().clock().monotonic();
  auto e = term_.terminal().poll(now);
  if (!e) return false;
  if (const int code = translate(*e, now); code != 0) queue_.push_back(Entry{code, true});
  return true;
}

namespace {

// Tells the wait watcher that a blocking wait ends, however it ends.
class BlockingWait {
 public:
  explicit BlockingWait(const Keyboard::WaitWatcher& watcher) : current_(watcher) {}
  BlockingWait(const BlockingWait&) = delete;
  BlockingWait& operator=(const BlockingWait&) = delete;
  ~BlockingWait() {
    if (started_) watcher_(false);
  }
  // True the first time, when there is a watcher to tell.
  bool start() {
    // Succeeds at most once per wait, so the watcher is not told again each time the loop in inkey
    // sleeps.
    if (started_ || !current_) return false;
    started_ = true;
    watcher_ = current_;
    watcher_(true);
    return true;
  }

 private:
  const Keyboard::WaitWatcher& current_;
  Keyboard::WaitWatcher watcher_;  // a copy: the one told at the start is told at the end
  bool started_ = false;
};

}  // namespace

int Keyboard::inkey(std::optional<double> wait, int mask) {
  mask = mask_or_default(mask);
  // Written as a negated comparison because NaN fails every comparison and would slip past a test
  // for less than 0.
  if (wait && !(*wait >= 0)) wait.reset();  // negative or not a number: no wait
  term_.flush();
  Clock& clock = term_.runtime().clock();
  double deadline = 0;
  const bool for_ever = wait && *wait == 0;
  if (wait) {
    // With an infinite deadline the time check below never ends a wait for ever.
    deadline = *wait == 0 ? std::numeric_limits<double>::infinity() : clock.monotonic() + std::max(*wait, 0.0);
  }
  BlockingWait blocking(wait_watcher_);
  for (;;) {
    if (const int sig = take_termination()) terminate_program(sig);
    while (!queue_.empty()) {
      const int code = queue_.front().code;
      // The code is removed before the mask is tested, so codes of unwanted classes are lost here,
      // unlike in next_key.
      queue_.pop_front();
      if (key::mask_class(code) & mask) {
        last_ = code;
        return code;
      }
    }
    // Back to the queue before the deadline is checked, so input that has already arrived wins
    // over a wait that has run out.
    if (read_terminal()) continue;
    if (!wait) return 0;
    const double now = clock.monotonic();
    if (now >= deadline) return 0;
    if (for_ever && blocking.start()) term_.flush();
    term_.terminal().wait(clock, deadline - now);
  }
}

int Keyboard::next_key(int mask) {
  mask = mask_or_default(mask);
  term_.flush();
  for (const Entry& e : queue_) {
    if (key::mask_class(e.code) & mask) return e.code;
  }
  // Reads at most one event. If it gave no code, the back of the queue is an older entry that the
  // loop above has already refused, so the mask test fails again.
  if (read_terminal() && !queue_.empty() && (key::mask_class(queue_.back().code) & mask)) return queue_.back().code;
  return 0;
}

void Keyboard::put(int code) {
  // Codes read from the terminal or put back by unget take no room from stuffed ones.
  const auto stuffed = std::count_if(queue_.begin(), queue_.end(), [](const Entry& e) { return !e.from_terminal; });
  if (static_cast<std::size_t>(stuffed) >= capacity()) return;
  queue_.push_back(Entry{code, false});
}

void Keyboard::put_text(std::string_view bytes) {
  for (char c : bytes) put(static_cast<unsigned char>(c));
}

void Keyboard::unget(int code) { queue_.push_front(Entry{code, true}); }

void Keyboard::stuff(const Value& keys) {
  clear();
  // Values that are neither text nor number are ignored, and a number loses its fraction.
  auto put_one = [this](const Value& v) {
    if (v.is_string()) put_text(v.str());
    if (v.is_number()) put(static_cast<int>(v.num()));
  };
  if (keys.is_array()) {
    for (const Value& v : keys.arr().items) put_one(v);
  } else {
    put_one(keys);
  }
}

void Keyboard::clear() {
  // When the terminal does not discard its input, entries already read from it stay queued too,
  // and only stuffed codes go.
  if (term_.terminal().discard_input()) {
    queue_.clear();
    return;
  }
  std::erase_if(queue_, [](const Entry& e) { return !e.from_terminal; });
}

Value Keyboard::key_block(int code) const {
  auto it = key_blocks_.find(code);
  return it == key_blocks_.end() ? Value() : it->second;
}

Value Keyboard::set_key(int code, const Value& block) {
  // Copied before the map changes, so the caller can restore it later. Any value that is not a
  // block removes the entry, not just NIL.
  Value previous = key_block(code);
  if (block.is_block()) {
    key_blocks_[code] = block;
  } else {
    key_blocks_.erase(code);
  }
  return previous;
}

}  // namespace xb
