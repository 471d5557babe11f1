// Code page 852 (the program's text) and code page 437 (box characters when
// BOX_SD=ON) against Unicode, and upper/lower case of the 852 letters.
//
// Two views of a byte, kept apart on purpose:
//   - how it shows on the screen (cp852_to_unicode, cp437_to_unicode): every
//     byte has a visible character; bytes 1-31 show as the classic glyphs
//     (smileys, arrows for 0x18-0x1B, triangles for 0x1E/0x1F...), 127 as a
//     house, byte 0 as a blank;
//   - what it means in a text (cp852_to_utf8, used for XML, HTML and UTF-8
//     files): control bytes stay control characters, so line ends survive.
// Going back (unicode_to_cp852, utf8_to_cp852) accepts both: the control
// characters and their glyphs give the control byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xb {

// The Unicode character a byte shows as on the screen.
char32_t cp852_to_unicode(unsigned char byte);
char32_t cp437_to_unicode(unsigned char byte);
// The 852 byte of a Unicode character, or '?' when it has none. The Romanian
// letters with a comma below (U+0218-U+021B), which 852 lacks, give their
// cedilla forms.
unsigned char unicode_to_cp852(char32_t c);

// Text conversions. Invalid UTF-8 input gives '?' for each byte that does
// not start a valid sequence.
std::string cp852_to_utf8(std::string_view bytes);
std::string utf8_to_cp852(std::string_view utf8);
// Reads the character at byte `i` (below the text's size) of a UTF-8 text
// and moves `i` past it; a byte that does not start a valid sequence gives
// U+FFFD and moves one byte.
char32_t read_utf8(std::string_view utf8, std::size_t& i);
// Appends the UTF-8 form of a character (U+FFFD for a surrogate or a value
// beyond U+10FFFF).
void append_utf8(std::string& out, char32_t c);

// Windows code page 1250 (the "ANSI" text of Central European Windows)
// against 852, byte for byte; a character the other page lacks becomes '?'.
char32_t cp1250_to_unicode(unsigned char byte);
std::string cp1250_to_cp852(std::string_view bytes);
std::string cp852_to_cp1250(std::string_view bytes);

// UPPER/LOWER of one byte and of a text, including the 852 letters with
// diacritics (e.g. 0xA5 <-> 0xA4 for A/a with ogonek).
unsigned char upper852(unsigned char c);
unsigned char lower852(unsigned char c);
std::string upper852(std::string_view s);
std::string lower852(std::string_view s);
bool is_alpha852(unsigned char c);
bool is_upper852(unsigned char c);
bool is_lower852(unsigned char c);

// The code-page and language choices of a runtime (HB_SETCODEPAGE,
// HB_SETTERMCP, HB_SETDISPCP, HB_LANGSELECT), kept as rt().state<...>().
// Texts are always 852 bytes whatever is chosen here; the choices are kept so
// that the program reads back what it set.
struct CodepageSettings {
  std::string codepage = "EN";
  std::string term_codepage;
  std::string display_codepage;
  std::string language = "EN";
};

}  // namespace xb
