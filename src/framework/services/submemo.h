// The sub-memo container: several named texts (sections) kept in one memo
// field, so one field of a table can carry several texts side by side (the
// parameters of the state table live in its section "S_PARAM").
//
// Layout, positions counted from 1 over the whole memo:
//   "HSUBMEMO" CR LF                                   10 characters
//   one directory line per section                     20 characters each
//     name padded with blanks to 8, the 1-based position of its text
//     right-aligned in 5, the check field "    0", CR LF
//   the section texts back to back, in directory order
// A section runs up to the next section's position (the last one to the end
// of the memo). An empty memo has no sections. Names compare on their first
// 8 characters, padded with blanks, byte for byte. The whole memo is at most
// 99998 characters long, so every position fits its 5 digits.
//
// An older form, a memo of exactly 40 characters beginning "PgDescr:", holds
// one text (the rest of its first line, right-trimmed) and is read as the
// section "PgDescr:".
//
// A memo that is neither empty, nor a sub-memo, nor the older form, or whose
// directory does not agree with its length, is damaged: the program ends
// with "Submemo distrus" (exit code 1) rather than reading or writing
// garbage. All routines are pure apart from that end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "xbase/registry.h"

namespace services {

inline constexpr std::size_t kSubmemoMaxLength = 99998;

// H_GETSUBMEMO: the text of a section; "" when the memo is empty or has no
// such section. When a name occurs twice the last occurrence wins.
std::string H_GETSUBMEMO(std::string_view memo, std::string_view name);

// H_PUTSUBMEMO: the memo with the section replaced (it keeps its place),
// added at the end, or removed (an empty text). No value when the result
// would pass the size limit; the caller keeps its memo then. Removing the
// last section gives "".
std::optional<std::string> H_PUTSUBMEMO(std::string_view memo, std::string_view name, std::string_view text);

// H_MEMOCHKSUM: the check field of a section's text, always "    0".
std::string H_MEMOCHKSUM(std::string_view text);

// H_GETSUBMEMO, H_PUTSUBMEMO (memo by reference) and H_MEMOCHKSUM for stored
// expressions.
void register_submemo_functions(xb::Registry& r);

}  // namespace services
