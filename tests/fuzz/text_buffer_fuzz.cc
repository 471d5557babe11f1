// The memo editor's text buffer under any sequence of typing, Enter, Del,
// Backspace, Ctrl N, moves, selections cut away, pastes, word wrap switches
// and Ctrl B, checked against a plain string: the text (hard line ends as
// LF, soft ones as nothing) must be the string's, the cursor must stay on
// its character, and with word wrap on from the start every line must keep
// within the line length and the text must read back to the same lines.
//
// Bytes: line length (1-40), word wrap on/off, then operations, each a byte
// (and a byte or a length and bytes for typing and pasting).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "xbase/term/keys.h"
#include "xbase/term/text_buffer.h"
#include "xbase/term/text_wrap.h"

namespace {

namespace key = xb::key;

// The text as the model holds it.
std::string fuzz_plain_text(const xb::TextBuffer& b) {
  std::string out;
  for (std::size_t i = 0; i < b.lines.size(); ++i) {
    if (i > 0 && !xb::is_soft(b, static_cast<int>(i) - 1)) out += '\n';
    b.lines[i].append_to(out);
  }
  return out;
}

// The cursor as an offset into the model's text.
std::size_t fuzz_offset(const xb::TextBuffer& b) {
  std::size_t at = 0;
  for (int r = 0; r < b.row; ++r) at += b.lines[static_cast<std::size_t>(r)].size() + (xb::is_soft(b, r) ? 0 : 1);
  return at + static_cast<std::size_t>(b.col);
}

// A byte as typed text: line ends and the soft-break byte stand for letters.
char fuzz_char(std::uint8_t c) {
  if (c == '\r' || c == '\n') return 'x';
  if (c == 0x8d) return 'z';
  return static_cast<char>(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int length = data[0] % 40 + 1;
  const bool wrap = (data[1] & 1) != 0;
  bool always_wrapped = wrap;
  xb::TextBuffer b = xb::make_text_buffer("", 0, length, wrap);
  b.rows = 5;
  b.cols = length + 1;
  std::string model;
  std::size_t i = 2;
  while (i < size) {
    const std::uint8_t op = data[i++] % 16;
    if (op != 9 && op != 10) b.selecting = false;  // only a cut works on the selection
    xb::keep_in_view(b);
    const std::size_t at = fuzz_offset(b);
    std::size_t expect_at = at;
    bool check_cursor = true;
    switch (op) {
      case 0:
      case 1:
      case 2: {
        const char c = i < size ? fuzz_char(data[i++]) : 'a';
        if (xb::type_character(b, c) == xb::KeyEffect::Done) {
          model.insert(at, 1, c);
          expect_at = at + 1;
        }
        break;
      }
      case 3:
        if (xb::edit_key(b, key::kEnter) == xb::KeyEffect::Done) {
          model.insert(at, 1, '\n');
          expect_at = at + 1;
        }
        break;
      case 4:
        if (xb::edit_key(b, key::kDel) == xb::KeyEffect::Done) model.erase(at, 1);
        break;
      case 5:
        if (xb::edit_key(b, key::kBackspace) == xb::KeyEffect::Done) {
          model.erase(at - 1, 1);
          expect_at = at - 1;
        }
        break;
      case 6: {
        const bool inside = b.row > 0 && xb::is_soft(b, b.row - 1);
        const std::size_t line_start = at - static_cast<std::size_t>(b.col);
        if (xb::edit_key(b, key::ctrl('n')) == xb::KeyEffect::Done) {
          model.insert(line_start, inside ? 2 : 1, '\n');
          expect_at = line_start + (inside ? 1 : 0);
        }
        break;
      }
      case 7:
      case 8: {
        static constexpr int kMoves[] = {key::kUp,   key::kDown,     key::kLeft,     key::kRight,
                                         key::kHome, key::kEnd,      key::kPgUp,     key::kPgDn,
                                         key::kCtrlLeft, key::kCtrlRight, key::kCtrlPgUp, key::kCtrlPgDn};
        xb::edit_key(b, kMoves[(i < size ? data[i++] : 0) % 12]);
        check_cursor = false;
        break;
      }
      case 9: {
        static constexpr int kShifted[] = {key::kShiftUp, key::kShiftDown, key::kShiftLeft, key::kShiftRight,
                                           key::kShiftHome, key::kShiftEnd};
        xb::edit_key(b, kShifted[(i < size ? data[i++] : 0) % 6]);
        check_cursor = false;
        break;
      }
      case 10: {
        if (!b.selecting) break;
        const xb::TextPos cursor{b.row, b.col};
        const xb::TextPos from = b.anchor < cursor ? b.anchor : cursor;
        xb::TextBuffer probe = b;
        probe.selecting = false;
        probe.row = from.row;
        probe.col = from.col;
        const std::size_t start = fuzz_offset(probe);
        const std::string cut = xb::selected_text(b);
        // The selection's text has CR LF for each hard end: the model's LF.
        std::size_t removed = 0;
        for (std::size_t k = 0; k < cut.size(); ++k) removed += cut[k] == '\r' ? 0 : 1;
        if (xb::erase_selection(b)) {
          model.erase(start, removed);
          expect_at = start;
        } else {
          check_cursor = false;
        }
        break;
      }
      case 11: {
        const std::size_t n = i < size ? data[i++] % 24 : 0;
        std::string paste;
        for (std::size_t k = 0; k < n && i < size; ++k, ++i) {
          const std::uint8_t c = data[i];
          paste += c == '\r' ? '\n' : c == 0x8d ? 'z' : static_cast<char>(c);
        }
        xb::insert_text(b, paste);
        model.insert(at, paste);
        expect_at = at + paste.size();
        break;
      }
      case 12:
        xb::set_wrap(b, !b.wrap);
        if (!b.wrap) always_wrapped = false;
        break;
      case 13:
        xb::edit_key(b, key::ctrl('b'));
        check_cursor = false;
        break;
      default:
        xb::keep_in_view(b);
        break;
    }
    xb::keep_in_view(b);
    if (fuzz_plain_text(b) != model) std::abort();
    if (check_cursor && fuzz_offset(b) != expect_at) std::abort();
    if (b.row < 0 || b.row >= static_cast<int>(b.lines.size())) std::abort();
    if (always_wrapped) {
      // Every row within the length, those not wrapped yet included.
      for (const std::string& l : xb::line_texts(b)) {
        if (static_cast<int>(l.size()) > length) std::abort();
      }
    }
  }
  if (always_wrapped) {
    const xb::TextBuffer back = xb::make_text_buffer(xb::buffer_text(b), 0, length, true);
    if (xb::line_texts(back) != xb::line_texts(b) || fuzz_plain_text(back) != model) std::abort();
  }
  return 0;
}
