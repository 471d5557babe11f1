// The screen as text: what each byte shows as, and dumps of the whole grid
// (the assertion surface of screen tests and the VARMOLT_DUMP file).
#pragma once

#include <string>

#include "xbase/term/screen.h"

namespace xb {

// The character a byte shows as in a code page (control bytes as their
// classic glyphs: arrows for 0x18-0x1B, a triangle for 0x1E ...).
char32_t glyph(unsigned char byte, CodePage cp);

// One row in UTF-8, every column of it.
std::string row_text(const Screen& screen, int row);
// Every row in UTF-8 without trailing blanks, each ended by '\n'.
std::string screen_text(const Screen& screen);
// Every row's attributes as two hex digits a cell ("1F1F07..."), each row
// ended by '\n'.
std::string screen_attributes(const Screen& screen);

}  // namespace xb
