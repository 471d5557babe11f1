// The two text channels importers and exporters read and write line by
// line (one input file and one output file at a time), whole-file reads and
// writes, and the check after a low-level file call.
//
// Input lines end at CR LF or LF CR (both characters taken), a lone CR, LF
// or form feed; chr(26) or the end of the file ends the text, and a last
// line without a line end is still delivered. Opening a second input or
// output file closes the first.
//
// A failed file operation ends the program through H_FILEERR ("Eroare DOS
// <code> ptr. fisierul <NAME>").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xbase/registry.h"

namespace services {

// H_FILEERR: true when the last low-level file call succeeded; else ends
// the program naming the file.
bool H_FILEERR(std::string_view file);

bool H_OPENINP(const std::string& file);
// The next character; chr(26) at the end of the file.
char H_GETCHAR();
// The character H_GETCHAR would give next.
char H_NEXTCHAR();
// The next line and its line end ("" when the file ended without one);
// false once the file has ended and nothing was left.
bool H_GETLINE(std::string& line, std::string& line_end);
int H_IHANDLE();
void H_CLOSEINP();

// H_OPENOUT: appends to an existing file, or creates one.
bool H_OPENOUT(const std::string& file, bool append = false);
// H_PUTLINE: the text and its line end (CR LF when none is given). Lines
// are written in blocks: a failed write ends the program when its block is
// written (at the latest by H_CLOSEOUT); lines pending when the program ends
// are written then.
bool H_PUTLINE(std::string_view text, std::optional<std::string_view> line_end = std::nullopt);
// H_CLOSEOUT: writes the closing text (chr(26) when none is given) and
// closes the file.
bool H_CLOSEOUT(std::optional<std::string_view> closing = std::nullopt);

// H_MEMOREAD: the whole file, "" when it cannot be read. H_MEMOWRIT: writes
// a text (anything else gives an empty file); true when written.
std::string H_MEMOREAD(const std::string& file);
bool H_MEMOWRIT(const std::string& file, std::string_view text);

void register_text_channel_functions(xb::Registry& r);

}  // namespace services
