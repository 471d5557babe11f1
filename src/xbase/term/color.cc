/*
 * Converts colour strings to attribute bytes and back. parse_color reads one colour in a single
 * pass, color_item cuts an item out of a list for it, and ColorSet applies or writes the whole
 * list.
 */
#include "xbase/term/color.h"

#include "xbase/names.h"

namespace xb {

namespace {

// The index is the colour number, so the order must stay in step with the bits parse_color sets.
constexpr const char* kLetters[8] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};

bool is_blank(std::string_view s) {
  for (char c : s) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

}  // namespace

std::optional<Attr> parse_color(std::string_view spec) {
  if (is_blank(spec)) return std::nullopt;
  int side[2] = {0, 0};  // foreground, background
  bool bright[2] = {false, false};
  bool blink = false;
  // Letters, numbers and "+" act on the side s points to, and "/" moves it to the background.
  // "GR+/N*" gives 2 | 4 | 8 = 14 over 8, the byte 0x8E.
  int s = 0;
  for (std::size_t i = 0; i < spec.size(); ++i) {
    const char c = ascii_upper(spec[i]);
    switch (c) {
      case '/':
        s = 1;
        break;
      case 'N':
        break;
      case 'B':
        side[s] |= 1;
        break;
      case 'G':
        side[s] |= 2;
        break;
      case 'R':
        side[s] |= 4;
        break;
      case 'W':
        side[s] |= 7;
        break;
      case '+':
        bright[s] = true;
        break;
      case '*':
        blink = true;
        break;
      case 'U':
        if (s == 0) side[0] = 1;
        break;
      case 'I':
        side[0] = 0;
        side[1] = 7;
        break;
      case 'X':
        side[0] = 0;
        side[1] = 0;
        break;
      default:
        if (c >= '0' && c <= '9') {
          int n = 0;
          while (i < spec.size() && spec[i] >= '0' && spec[i] <= '9') {
            n = n * 10 + (spec[i] - '0');
            // Capping at each digit keeps a long run of digits from overflowing.
            if (n > 15) n = 15;
            ++i;
          }
          // The inner loop stops on the character after the number; stepping back lets the for
          // loop read it, otherwise the "/" of "15/1" would be lost.
          --i;
          side[s] = n & 7;
          if (n & 8) bright[s] = true;
        }
        break;
    }
  }
  int fg = side[0] | (bright[0] ? 8 : 0);
  int bg = side[1] | (bright[1] || blink ? 8 : 0);
  return make_attr(fg, bg);
}

// parse_color reads the result back to the same attribute.
std::string color_name(Attr a) {
  std::string out = kLetters[fg_of(a) & 7];
  if (fg_of(a) & 8) out += '+';
  out += '/';
  out += kLetters[bg_of(a) & 7];
  if (bg_of(a) & 8) out += '*';
  return out;
}

std::optional<Attr> color_item(std::string_view colors, int n) {
  for (int i = 0; i < n; ++i) {
    const auto comma = colors.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    colors.remove_prefix(comma + 1);
  }
  return parse_color(colors.substr(0, colors.find(',')));
}

void ColorSet::apply(std::string_view colors) {
  // "W+/B,,N" changes slots 0 and 2 and leaves the others alone.
  for (int i = 0; i < kColorSlots; ++i) {
    if (auto a = color_item(colors, i)) slots[static_cast<std::size_t>(i)] = *a;
  }
}

std::string ColorSet::to_string() const {
  std::string out;
  for (int i = 0; i < kColorSlots; ++i) {
    if (i) out += ',';
    out += color_name(slots[static_cast<std::size_t>(i)]);
  }
  return out;
}

}  // namespace xb
