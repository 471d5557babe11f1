// Delimited text: FPARSELINE splits one line into fields, FPARSE and
// FPARSEEX read a whole file into rows of fields.
//
// Lines end with CR LF, LF or a lone CR; a last line without an end counts,
// an end-of-file mark (chr(26)) at the very end does not.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xb::io {

using Fields = std::vector<std::string>;

// One line with quoting: fields are split at the delimiter (its first
// character; "," when empty); a field that begins with '"' runs to the
// closing quote, "" inside standing for one quote, and may hold delimiters;
// text after the closing quote up to the next delimiter is kept. An empty
// line gives no fields.
Fields parse_delimited_line(std::string_view line, std::string_view delimiter);
// Plain split: every character of `delimiters` separates fields (","
// when empty); quotes mean nothing. An empty line gives no fields.
Fields split_fields(std::string_view line, std::string_view delimiters);

// The lines of a text, as described above.
std::vector<std::string_view> text_lines(std::string_view text);

}  // namespace xb::io
