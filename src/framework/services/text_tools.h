// Text helpers: blanks, list splitting, diacritics folding by code page,
// locality keys, HTML escaping, small scanners, line-end conversion, the
// password transform, and a few block helpers for stored expressions.
// Texts are code page 852 bytes unless a code page is named.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

// H_ENCODE / H_DECODE: each byte c becomes (356 - c) mod 256; the map is
// its own inverse. Passwords are kept in this form.
std::string H_ENCODE(std::string_view text);
std::string H_DECODE(std::string_view text);

std::string H_TRIMDBSPACE(std::string_view text);  // runs of blanks become one
std::string H_UCARS(std::string_view text);        // lower case, no blanks

// H_SPLITSTR: NIL for invalid arguments (see the .cc); an array of texts
// (list separator only), of texts (element separators only), or of arrays
// (both).
xb::Value H_SPLITSTR(const xb::Value& list, const xb::Value& list_separator, const xb::Value& element_separators);

// H_CVCHAR: replaces each character found among the sources by the
// replacement at the same position. `table` NIL folds the Romanian and
// Hungarian letters of code page 852; a code page "852", "437" or "1250"
// folds its characters 128-255; an array {sources, replacements} gives its
// own table. A wrong argument ends the program.
std::string H_CVCHAR(const xb::Value& text, const xb::Value& table = {});
// H_CVLOC: {name, key, positions}: the key is the name folded, upper case,
// "I" read as "A", without what stands in parentheses, letters and digits
// only; positions (from 1) of the kept characters in the name.
xb::Value H_CVLOC(const xb::Value& name);
// H_CVHTML: escapes a basic set of characters (NIL/true the default set,
// false none, or an array of {character, replacement}) and characters above
// 127 (a code page "852", "437", "1250" gives "&#code;", an array its own
// replacements). Wrong arguments end the program.
std::string H_CVHTML(const xb::Value& text, const xb::Value& basic = {}, const xb::Value& codepage = {});

// H_ATB: the characters of `chars` in order in `text`, blanks allowed
// between them: the position of the first (0 when absent), with the
// position and length of the whole match.
int H_ATB(std::string_view chars, std::string_view text, int* position = nullptr, int* length = nullptr);
// H_GETATOM: an identifier (a letter or "_", then letters, digits, "_")
// starting at a position (from 1).
std::optional<std::string> H_GETATOM(std::string_view text, int position = 1);
// H_ISHTMXML: the text (blanks removed, lower case) holds a tag "<name" with
// a later "</name".
bool H_ISHTMXML(std::string_view text);
// H_EOLCONV: "W" makes every lone line feed CR LF (one after chr(141) stays),
// "L" makes CR LF a line feed; any other target leaves the text.
std::string H_EOLCONV(std::string_view target, std::string_view text);

// H_WAITBLOCK: shows the window with "Asteptati !" on the help row while
// the block runs, then closes it; the block's value.
xb::Value H_WAITBLOCK(const xb::Value& window, const xb::Value& block);

void register_text_tool_functions(xb::Registry& r);

}  // namespace services
