// Escape texts: how the printer and paper types store byte sequences.
//
// An escape text is two hexadecimal digits per byte, the pairs separated by
// one character (a comma): byte n starts at position 3n - 2, as in
// "1B,40,0F". The text "00" alone stands for the empty sequence.
//
// A printer initialisation string (the SINI of a printer type) is an escape
// text of up to three parts: the system (ESC "DOS", ESC "WIN" or ESC
// "WIS"), a name section (ESC "p" or, for DOS only, ESC "d", the printer
// name's bytes, a 0 byte) and the initialisation bytes. Its readable form
// writes "Esc" for byte 1B, the character itself for the bytes 21-7E except
// the comma, and two hex digits for every other byte (the comma and the
// blank included, so every readable form reads back to the same bytes).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xbase/registry.h"

namespace print {

// X_CVSECV: the bytes of an escape text. Lower-case digits are accepted; a
// malformed text (a character that is no hex digit, a pair cut short, a
// separator missing) gives "", as does the single byte 0.
std::string X_CVSECV(std::string_view text);
// Whether an escape text is well formed for X_CVSECV (an empty text is).
bool escape_text_valid(std::string_view text);
// The escape text of a byte sequence ("1B,40"); "" for no bytes.
std::string escape_text_of(std::string_view bytes);

// X_SHEX2SCAR: the readable form of a hex list, padded with blanks to the
// input's length; nothing when an element is not two upper-case hex digits
// followed by "," or the end (an empty or blank text is a well-formed empty
// list).
std::optional<std::string> X_SHEX2SCAR(std::string_view hex);
// X_SCAR2SHEX: the hex list of a readable form, padded to the input's
// length; nothing when an element is malformed.
std::optional<std::string> X_SCAR2SHEX(std::string_view readable);

// The parts of an initialisation string.
struct SiniParts {
  std::string system;    // "DOS", "WIN", "WIS" or three blanks
  std::string name;      // the printer name, padded to 50
  std::string sequence;  // the rest (raw hex, or readable in mode "M"), padded to 200
  bool flag = false;     // ESC "p": a named printer is used
};

// X_SPLIT_SINI. Mode "M" gives the sequence in readable form.
SiniParts X_SPLIT_SINI(std::string_view mode, std::string_view sini);
// X_MERGE_SINI: the string built back, trailing blanks removed. In mode "M"
// the sequence is read from its readable form (kept as written when it is
// malformed).
std::string X_MERGE_SINI(std::string_view mode, const SiniParts& parts);

// Where an initialisation string, in bytes, sends a job: the system and the
// name of its ESC "p" name section ("" without one), and the bytes after
// the prefix and name section that are written to the printer.
struct SiniRoute {
  std::string system;
  std::string queue;
  std::string rest;
};
SiniRoute route_of_init(std::string_view bytes);

void register_escape_text_functions(xb::Registry& r);

}  // namespace print
