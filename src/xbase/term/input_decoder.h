// Turns the bytes a terminal sends into input events: xterm-style escape
// sequences (cursor and function keys with their Shift/Ctrl/Alt modifiers,
// the Linux console's F1-F5), ESC + key as Alt + key, control bytes, UTF-8
// text as code-page 852 keys, and xterm mouse reports in both the SGR form
// (ESC [ < b ; x ; y M/m) and the older byte form (ESC [ M b x y).
//
// Unknown sequences and characters 852 cannot show are dropped whole. A
// sequence still incomplete `kEscapeDelay` seconds after its last byte is
// taken apart: a lone ESC is the Esc key. The buffer never grows past
// kMaxPending bytes; beyond that the oldest input is dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xbase/term/terminal.h"

namespace xb {

class InputDecoder {
 public:
  static constexpr double kEscapeDelay = 0.05;
  static constexpr std::size_t kMaxPending = 1 << 16;

  // Bytes that arrived at clock time `now`.
  void feed(std::string_view bytes, double now);
  // The next event, if one is complete (or overdue) at `now`.
  std::optional<InputEvent> next(double now);
  // Bytes not yet turned into events.
  bool pending() const { return !buf_.empty(); }
  void clear() { buf_.clear(); }

 private:
  enum class Step { Event, Skip, Incomplete };
  // Decodes the front of the buffer: an event (and how many bytes it took),
  // bytes to skip, or not enough bytes yet.
  Step decode(bool overdue, InputEvent& e, std::size_t& used);
  Step decode_escape(bool overdue, InputEvent& e, std::size_t& used);
  Step decode_csi(InputEvent& e, std::size_t& used);
  // A UTF-8 character starting at byte `at`; `used` counts from the front.
  Step decode_utf8(std::size_t at, InputEvent& e, std::size_t& used);

  std::string buf_;
  int last_button_ = InputEvent::kLeft;  // the byte form reports no button on release
  double last_byte_ = 0;
};

}  // namespace xb
