// The header lines of a list (SAL_BLDANTET) from its OPER1: pieces
// separated by ";", each a stored expression. The first piece's value
// follows the trimmed company name on the first line; every further piece
// gives one more line (an empty piece an empty line, a trailing empty piece
// none). A value that is not text prints as text (a number trimmed, a date
// as DTOC, a logical "T"/"F", NIL an empty line), so a date in a header
// cannot stop a print.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace engine {

// nullopt when the text is empty.
std::optional<std::vector<std::string>> list_header_lines(std::string_view header);
// A piece's value as header text.
std::string header_text(const xb::Value& v);

// SAL_BLDANTET (on the "tfl" row that is current): an array of lines, or
// NIL.
void register_list_header_functions(xb::Registry& r);

}  // namespace engine
