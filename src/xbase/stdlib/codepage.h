// Code page 852 (the program's text) and code page 437 (box characters when
// BOX_SD=ON) against Unicode, and upper/lower case of the 852 letters.
#pragma once

#include <string>
#include <string_view>

namespace xb {

// The Unicode character a byte shows as. Bytes 0-31 show as the classic
// glyphs (arrows for 0x18-0x1B, triangles for 0x1E...), 127 as a house.
char32_t cp852_to_unicode(unsigned char byte);
char32_t cp437_to_unicode(unsigned char byte);
// The 852 byte of a Unicode character, or '?' when it has none.
unsigned char unicode_to_cp852(char32_t c);

std::string cp852_to_utf8(std::string_view bytes);
std::string utf8_to_cp852(std::string_view utf8);
void append_utf8(std::string& out, char32_t c);

// UPPER/LOWER of one byte and of a text, including the 852 letters with
// diacritics (e.g. 0xA5 <-> 0xA4 for A/a with ogonek).
unsigned char upper852(unsigned char c);
unsigned char lower852(unsigned char c);
std::string upper852(std::string_view s);
std::string lower852(std::string_view s);
bool is_alpha852(unsigned char c);
bool is_upper852(unsigned char c);
bool is_lower852(unsigned char c);

}  // namespace xb
