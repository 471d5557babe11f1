// Validity of UTF-8 text from outside (documents, pages, answers).
#pragma once

#include <cstddef>
#include <string_view>

namespace xb::objects {

// Offset of the first byte that does not begin a valid UTF-8 sequence
// (overlong forms, surrogates and values past U+10FFFF included), or npos
// when the whole text is valid.
std::size_t first_invalid_utf8(std::string_view text);

}  // namespace xb::objects
