/*
 * Turns text into keystrokes for the field being edited. The text is cut to one line, cleaned up
 * for a numeric field, shortened to the buffer's length and queued in the keyboard buffer, so the
 * field receives it as if typed. The clipboard route first checks the field's type and beeps when
 * the text does not suit it.
 */
#include "framework/ui/form/paste.h"

#include <algorithm>

#include "framework/ui/messages.h"
#include "platform/clipboard.h"
#include "xbase/term/term.h"

namespace ui::form {

namespace {

std::string first_line(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Without the unsigned cast, bytes above 127 could be negative and be dropped as control
    // characters.
    const auto b = static_cast<unsigned char>(c);
    if (b == '\r' || b == '\n') break;
    if (b < 32 || b == 127) continue;
    out += c;
  }
  return out;
}

// A number's text without blanks and grouping separators.
std::string plain_number(const std::string& text) {
  std::string s;
  for (char c : text) {
    if (c != ' ') s += c;
  }
  const auto commas = std::count(s.begin(), s.end(), ',');
  const auto points = std::count(s.begin(), s.end(), '.');
  char grouping = 0;
  if (commas > 0 && points > 0) {
    grouping = s.find_last_of(',') > s.find_last_of('.') ? '.' : ',';
  } else if (commas > 1) {
    // A lone mark is kept as a decimal: "1,234,567" gives "1234567", but "1,234" stays as it is.
    grouping = ',';
  } else if (points > 1) {
    grouping = '.';
  }
  if (grouping) s.erase(std::remove(s.begin(), s.end(), grouping), s.end());
  return s;
}

}  // namespace

std::string paste_keys(std::string_view text, char field_type, std::size_t max_length) {
  std::string keys = first_line(text);
  if (field_type == 'N') keys = plain_number(keys);
  // Cutting comes after the separators are gone, so "1.234,56" fits a buffer of seven as
  // "1234,56".
  if (keys.size() > max_length) keys.resize(max_length);
  return keys;
}

void type_into_field(const xb::Get& get, std::string_view text) {
  const std::string keys = paste_keys(text, get.type_letter(), get.buffer().size());
  xb::keyboard().put_text(keys);
}

void paste_clipboard(const xb::Get& get) {
  const std::string text = platform::clipboard_text();
  const char type = get.type_letter();
  // The raw first character decides for a number, so " 12" and "-5" are refused. Types other than
  // C, D and N are refused as well.
  const bool fits = type == 'C' || type == 'D' || (type == 'N' && !text.empty() && text[0] >= '0' && text[0] <= '9');
  if (text.empty() || !fits) {
    H_BEEPKEY(false);
    return;
  }
  type_into_field(get, text);
}

}  // namespace ui::form
