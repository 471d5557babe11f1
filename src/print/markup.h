// The printed-text markup turned into the printer's bytes: one pure
// function over the text and the printer's sequences.
//
//   chr(15)               toggles bold: the off sequence when bold is on,
//                         else the on sequence; the flag flips
//   chr(14)               italic, the same way
//   chr(17)               underline, the same way
//   chr(21) + digit 1-4   that font's sequence; the digit is consumed
//   chr(21) + other       the chosen font's sequence; the character that
//                         follows is then read as usual
//   128-255               byte (code - 127) of the conversion table; a table
//                         shorter than that byte, or empty, leaves it as is
// Sequences are emitted as they stand: they never pass the conversion table.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "print/print_object.h"

namespace print {

struct Markup {
  std::string table;                  // conversion table for 128-255
  std::array<std::string, 4> fonts;   // sequences of fonts 1-4
  int chosen_font = 1;
  std::array<Toggle, 3> toggles;      // bold, italic, underline
};

// The markup of a print object (slots 32, 33, 36-38), and the toggles'
// flags written back to it.
Markup markup_of(const PrintObject& o);
void store_toggles(PrintObject& o, const Markup& m);

// Appends the bytes of `text` to `out`, flipping the toggles in `m`.
void translate_markup(std::string_view text, Markup& m, std::string& out);
inline std::string translate_markup(std::string_view text, Markup& m) {
  std::string out;
  translate_markup(text, m, out);
  return out;
}

}  // namespace print
