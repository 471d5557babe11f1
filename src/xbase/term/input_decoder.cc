/*
 * Cuts the raw bytes of a terminal into key and mouse events. feed appends bytes and notes their
 * time; next calls decode on the front of buf_, which hands over to the escape, CSI or UTF-8 step
 * by the first byte. The steps read buf_ without changing it and report in `used` how much they
 * took, and next erases that much. An incomplete sequence stays whole in the buffer and is decoded
 * again from its first byte on a later call.
 */
#include "xbase/term/input_decoder.h"

#include <string>
#include <vector>

#include "xbase/stdlib/codepage.h"
#include "xbase/term/key_names.h"
#include "xbase/term/keys.h"

namespace xb {

namespace {

// Once more than this many bytes are buffered and the sequence still has no final byte, decode_csi
// stops waiting and drops it.
constexpr std::size_t kMaxSequence = 32;

// The code of a named key with the modifiers of an xterm parameter (2 Shift,
// 3 Alt, 5 Ctrl ... : 1 + a bit set of Shift 1, Alt 2, Ctrl 4). Ctrl wins
// over Alt, Alt over Shift; a combination without a code of its own gives
// the plain key.
int modified(std::string_view name, int param) {
  // Parameter 6 gives bits 5, Ctrl and Shift, and is looked up as Ctrl alone. Parameters 0 and 1
  // mean no modifier.
  const int bits = param > 1 ? param - 1 : 0;
  std::string full(name);
  if (bits & 4) {
    full = "Ctrl+" + full;
  } else if (bits & 2) {
    full = "Alt+" + full;
  } else if (bits & 1) {
    full = "Shift+" + full;
  }
  const int code = key_code(full);
  return code != 0 ? code : key_code(name);
}

InputEvent key_event(int code) { return InputEvent::of_key(code); }

// The key of a single byte outside escape sequences; 0 when it has none.
int byte_key(unsigned char b) {
  switch (b) {
    case 0x7F:
    case 0x08:
      return key::kBackspace;
    case 0x09:
      return key::kTab;
    case 0x0D:
      return key::kEnter;
    case 0x0A:
      return key::kCtrlEnter;
    default:
      break;
  }
  if (b == 0 || (b >= 0x1C && b <= 0x1F) || b == 0x1B) return 0;
  // The remaining control bytes are Ctrl+letter: Ctrl+Y sends 25 and becomes 537.
  if (b < 0x20) return 512 + b;
  return b;
}

// Splits at semicolons. The list starts with one 0, so an empty text gives {0} and ";5" gives {0,
// 5}: an omitted number reads as 0.
std::vector<int> parameters(std::string_view text, bool& ok) {
  std::vector<int> out{0};
  ok = true;
  for (char c : text) {
    if (c == ';') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      // Further digits are ignored once the value reaches 100000, so it stays below 1000000 and
      // cannot overflow an int.
      if (out.back() < 100000) out.back() = out.back() * 10 + (c - '0');
    } else {
      ok = false;  // private markers and the like: not a key
    }
  }
  return out;
}

// An absent parameter and a 0 both take the fallback.
int param(const std::vector<int>& p, std::size_t i, int fallback) { return i < p.size() && p[i] ? p[i] : fallback; }

}  // namespace

void InputDecoder::feed(std::string_view bytes, double now) {
  if (bytes.empty()) return;
  buf_.append(bytes);
  if (buf_.size() > kMaxPending) buf_.erase(0, buf_.size() - kMaxPending);
  last_byte_ = now;
}

std::optional<InputEvent> InputDecoder::next(double now) {
  while (!buf_.empty()) {
    // The delay counts from the last feed, so bytes that keep arriving keep a partial sequence
    // alive.
    const bool overdue = now - last_byte_ >= kEscapeDelay;
    InputEvent e;
    std::size_t used = 0;
    const Step step = decode(overdue, e, used);
    if (step == Step::Incomplete) return std::nullopt;
    // At least one byte goes in each round, so the loop ends even when a skipping step left `used`
    // at 0.
    buf_.erase(0, std::max<std::size_t>(used, 1));
    if (step == Step::Event) return e;
  }
  return std::nullopt;
}

InputDecoder::Step InputDecoder::decode(bool overdue, InputEvent& e, std::size_t& used) {
  const auto b = static_cast<unsigned char>(buf_[0]);
  if (b == 0x1B) return decode_escape(overdue, e, used);
  if (b >= 0x80) {
    const Step s = decode_utf8(0, e, used);
    // The rest of the character did not come in time: the lead byte alone is dropped and what
    // follows is decoded afresh.
    if (s == Step::Incomplete && overdue) {
      used = 1;
      return Step::Skip;
    }
    return s;
  }
  used = 1;
  const int code = byte_key(b);
  if (code == 0) return Step::Skip;
  e = key_event(code);
  return Step::Event;
}

InputDecoder::Step InputDecoder::decode_utf8(std::size_t at, InputEvent& e, std::size_t& used) {
  const auto lead = static_cast<unsigned char>(buf_[at]);
  // The lead byte tells the length; 0x80 to 0xBF are continuation bytes, which cannot start a
  // character and get 0.
  std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (len == 0 || lead >= 0xF8) {
    used = at + 1;
    return Step::Skip;
  }
  if (buf_.size() < at + len) return Step::Incomplete;
  // Keeps the payload bits of the lead byte, five, four or three for lengths 2, 3 and 4. Bytes C4
  // 83 give 4, then 4 * 64 + 3 = 0x103.
  char32_t c = lead & (0xFF >> (len + 1));
  for (std::size_t i = 1; i < len; ++i) {
    const auto cont = static_cast<unsigned char>(buf_[at + i]);
    // The byte that broke the sequence is not counted in `used`, so it is decoded next as a start
    // of its own.
    if ((cont & 0xC0) != 0x80) {
      used = at + i;  // a broken sequence: drop what was read of it
      return Step::Skip;
    }
    c = (c << 6) | (cont & 0x3F);
  }
  used = at + len;
  const unsigned char byte = unicode_to_cp852(c);
  // A '?' here means no match, since a typed '?' is a single byte below 0x80 and goes through
  // byte_key.
  if (byte == '?' || byte < 0x20) return Step::Skip;  // no 852 character for it
  e = key_event(byte);
  return Step::Event;
}

InputDecoder::Step InputDecoder::decode_escape(bool overdue, InputEvent& e, std::size_t& used) {
  // A lone ESC may be the Esc key or the start of a sequence; only the delay tells them apart.
  if (buf_.size() < 2) {
    if (!overdue) return Step::Incomplete;
    used = 1;
    e = key_event(key::kEsc);
    return Step::Event;
  }
  const auto c = static_cast<unsigned char>(buf_[1]);
  if (c == '[' || c == 'O') {
    // For ESC O the step starts as Incomplete, so with no third byte it falls through to the
    // waiting code below.
    const Step s = c == '[' ? decode_csi(e, used) : Step::Incomplete;
    if (c == 'O' && buf_.size() >= 3) {
      // SS3: ESC O <final>, some terminals with a modifier digit first.
      std::size_t at = 2;
      int mod = 1;
      // The digit moves the final byte one place on: ESC O 5 P uses four bytes and asks for
      // Ctrl+F1.
      if (buf_[at] >= '1' && buf_[at] <= '8') {
        if (buf_.size() < 4) return overdue ? Step::Skip : Step::Incomplete;
        mod = buf_[at++] - '0';
      }
      used = at + 1;
      // The two tables are matched by position, so a letter and its name must be added at the same
      // place in both.
      static constexpr std::string_view finals = "ABCDHFPQRS";
      static constexpr const char* names[] = {"Up", "Down", "Right", "Left", "Home", "End", "F1", "F2", "F3", "F4"};
      const auto i = finals.find(buf_[at]);
      if (i == std::string_view::npos) return Step::Skip;
      e = key_event(modified(names[i], mod));
      return Step::Event;
    }
    if (s != Step::Incomplete) return s;
    if (!overdue) return Step::Incomplete;
    // Taken apart: ESC [ or ESC O with nothing sensible after it is Alt+[ or
    // Alt+O, which have no code: the Esc key, then the rest as typed.
    used = 1;
    e = key_event(key::kEsc);
    return Step::Event;
  }
  // The first ESC is the Esc key; the second stays in the buffer because it may begin a sequence.
  if (c == 0x1B) {
    used = 1;
    e = key_event(key::kEsc);
    return Step::Event;
  }
  if (c >= 0x80) {
    const Step s = decode_utf8(1, e, used);  // Alt with a letter of 852: the letter
    if (s == Step::Incomplete && overdue) {
      used = 1;
      e = key_event(key::kEsc);
      return Step::Event;
    }
    return s;
  }
  used = 2;
  int code = 0;
  if (c == 0x0D) {
    code = key::kAltEnter;
  } else if (c == 0x7F || c == 0x08) {
    code = key::kAltBackspace;
  } else if (c == 0x09) {
    code = key::kAltTab;
  } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
    code = key::alt(static_cast<char>(c));
  } else {
    // Other bytes have no Alt code here and give their plain key: ESC followed by ';' is ';'.
    code = byte_key(c);
  }
  if (code == 0) return Step::Skip;
  e = key_event(code);
  return Step::Event;
}

// Expects ESC [ at the front. It knows nothing of the delay: it answers Incomplete, and
// decode_escape decides whether to wait or take the sequence apart.
InputDecoder::Step InputDecoder::decode_csi(InputEvent& e, std::size_t& used) {
  if (buf_.size() < 3) return Step::Incomplete;
  const char first = buf_[2];
  if (first == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
    if (buf_.size() < 4) return Step::Incomplete;
    used = 4;
    const char f = buf_[3];
    if (f < 'A' || f > 'E') return Step::Skip;
    e = key_event(key::f_key(f - 'A' + 1));
    return Step::Event;
  }
  if (first == 'M') {  // mouse, byte form: ESC [ M b x y, each + 32
    if (buf_.size() < 6) return Step::Incomplete;
    used = 6;
    const int b = static_cast<unsigned char>(buf_[3]) - 32;
    // Subtracting 33 removes the offset of 32 and makes the 1-based position 0-based: byte 43 is
    // column 10.
    const int col = static_cast<unsigned char>(buf_[4]) - 33;
    const int row = static_cast<unsigned char>(buf_[5]) - 33;
    if (b < 0 || col < 0 || row < 0) return Step::Skip;
    using Kind = InputEvent::Kind;
    // The order of the tests matters. Bit 64 marks the wheel and bit 32 movement, and the low two
    // bits are the button only after that: 35 is a move, though its low bits are 3 as in a
    // release.
    if (b & 64) {
      if ((b & 3) > 1) return Step::Skip;
      e = InputEvent::mouse((b & 3) == 0 ? Kind::WheelUp : Kind::WheelDown, row, col);
    } else if (b & 32) {
      e = InputEvent::mouse(Kind::Move, row, col);
    } else if ((b & 3) == 3) {
      e = InputEvent::mouse(Kind::Release, row, col, last_button_);
    } else {
      e = InputEvent::mouse(Kind::Press, row, col, (b & 3) == 1 ? InputEvent::kMiddle : (b & 3) == 2 ? InputEvent::kRight : InputEvent::kLeft);
      last_button_ = e.button;
    }
    return Step::Event;
  }
  // ESC [ parameters intermediates final
  std::size_t i = 2;
  while (i < buf_.size() && buf_[i] >= 0x30 && buf_[i] <= 0x3F) ++i;
  while (i < buf_.size() && buf_[i] >= 0x20 && buf_[i] <= 0x2F) ++i;
  if (i >= buf_.size()) {
    if (buf_.size() > kMaxSequence) {
      used = buf_.size();
      return Step::Skip;
    }
    return Step::Incomplete;
  }
  const char final = buf_[i];
  // The breaking byte is left in the buffer, so an ESC there can start the next sequence.
  if (final < 0x40 || final > 0x7E) {  // broken off by a control byte
    used = i;
    return Step::Skip;
  }
  used = i + 1;
  const std::string_view body(buf_.data() + 2, i - 2);
  // The column comes before the row: ESC [ < 0 ; 21 ; 11 M is a left press at row 10, column 20.
  if (!body.empty() && body[0] == '<' && (final == 'M' || final == 'm')) {  // SGR mouse
    bool ok = false;
    const auto p = parameters(body.substr(1), ok);
    if (!ok || p.size() != 3 || p[1] < 1 || p[2] < 1) return Step::Skip;
    const int b = p[0], col = p[1] - 1, row = p[2] - 1;
    using Kind = InputEvent::Kind;
    if (b & 64) {
      if ((b & 3) > 1) return Step::Skip;
      e = InputEvent::mouse((b & 3) == 0 ? Kind::WheelUp : Kind::WheelDown, row, col);
    } else if (b & 32) {
      e = InputEvent::mouse(Kind::Move, row, col);
    } else {
      // In this form the final letter marks the release and the button is still named, so low bits
      // of 3 fit no press or release.
      if ((b & 3) == 3) return Step::Skip;
      const int button = (b & 3) == 1 ? InputEvent::kMiddle : (b & 3) == 2 ? InputEvent::kRight : InputEvent::kLeft;
      e = InputEvent::mouse(final == 'M' ? Kind::Press : Kind::Release, row, col, button);
    }
    return Step::Event;
  }
  bool ok = false;
  const auto p = parameters(body, ok);
  if (!ok) return Step::Skip;
  // The modifier is the second parameter: ESC [ 1 ; 5 C is Ctrl+Right, while plain ESC [ C falls
  // back to 1.
  const int mod = param(p, 1, 1);
  const char* name = nullptr;
  switch (final) {
    case 'A': name = "Up"; break;
    case 'B': name = "Down"; break;
    case 'C': name = "Right"; break;
    case 'D': name = "Left"; break;
    case 'H': name = "Home"; break;
    case 'F': name = "End"; break;
    case 'P': name = "F1"; break;
    case 'Q': name = "F2"; break;
    case 'R': name = "F3"; break;
    case 'S': name = "F4"; break;
    case 'Z':
      e = key_event(key::kShiftTab);
      return Step::Event;
    case '~': {
      // Indexed by the number before the tilde, so the gaps must stay: 15 is F5, 16 is nothing and
      // 17 is F6.
      static constexpr const char* tilde[] = {
          nullptr, "Home", "Ins",  "Del",  "End",  "PgUp", "PgDn", "Home", "End",  nullptr, nullptr, "F1", "F2",
          "F3",    "F4",   "F5",   nullptr, "F6",  "F7",   "F8",   "F9",   "F10", nullptr, "F11",   "F12"};
      const int n = param(p, 0, 0);
      if (n < 0 || n >= static_cast<int>(std::size(tilde)) || !tilde[n]) return Step::Skip;
      name = tilde[n];
      break;
    }
    default:
      return Step::Skip;  // focus reports, paste brackets and anything unknown
  }
  e = key_event(modified(name, mod));
  return Step::Event;
}

}  // namespace xb
