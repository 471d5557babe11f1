// H_PROGTYPE: the kind of an executable file from its first 120 bytes,
// read shared and read-only: "W" a Windows program ("MZ" and the DOS stub's
// "This program cannot be run in DOS mode"), "D" a DOS program ("MZ"), "L"
// a Linux program (chr(127) + "ELF"); "U" for anything else, a file shorter
// than 120 bytes, a directory or a file that cannot be read.
#pragma once

#include <string>
#include <string_view>

namespace services {

// The kind of the first bytes of a file (at least 120 of them, else "U").
std::string program_type_of(std::string_view head);
std::string H_PROGTYPE(const std::string& path);

}  // namespace services
