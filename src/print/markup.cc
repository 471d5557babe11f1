/*
 * Turns marked-up text into printer bytes, working on a Markup value instead of on the print
 * object. markup_of fills it with the object's table, font sequences and toggles, and
 * translate_markup appends to the caller's string and flips the toggles in that value.
 * store_toggles writes just the on flags back, so a style left open reaches later text through the
 * object once it has run.
 */
#include "print/markup.h"

namespace print {

namespace {

constexpr char kBold = 15;
constexpr char kItalic = 14;
constexpr char kUnderline = 17;
constexpr char kFont = 21;

void flip(Toggle& t, std::string& out) {
  out += t.on ? t.off_sequence : t.on_sequence;
  t.on = !t.on;
}

}  // namespace

Markup markup_of(const PrintObject& o) {
  Markup m;
  m.table = o.conversion_table();
  for (int i = 0; i < 4; ++i) m.fonts[static_cast<std::size_t>(i)] = o.font_sequence(i + 1);
  m.chosen_font = o.font();
  for (int i = 0; i < 3; ++i) m.toggles[static_cast<std::size_t>(i)] = o.toggle(i);
  return m;
}

void store_toggles(PrintObject& o, const Markup& m) {
  for (int i = 0; i < 3; ++i) o.set_toggle_on(i, m.toggles[static_cast<std::size_t>(i)].on);
}

void translate_markup(std::string_view text, Markup& m, std::string& out) {
  out.reserve(out.size() + text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case kBold: flip(m.toggles[0], out); continue;
      case kItalic: flip(m.toggles[1], out); continue;
      case kUnderline: flip(m.toggles[2], out); continue;
      case kFont:
        if (i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '4') {
          out += m.fonts[static_cast<std::size_t>(text[i + 1] - '1')];
          ++i;
        } else {
          // A chosen font outside 1-4, such as 0, falls back to font 1 and keeps the index inside
          // the array.
          const int chosen = m.chosen_font >= 1 && m.chosen_font <= 4 ? m.chosen_font : 1;
          out += m.fonts[static_cast<std::size_t>(chosen - 1)];
        }
        continue;
      default: break;
    }
    // Where char is signed, codes from 128 up are negative and would fail the table test without
    // this cast.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 128 && b - 128u < m.table.size()) {
      out += m.table[b - 128u];
    } else {
      out += c;
    }
  }
}

}  // namespace print
