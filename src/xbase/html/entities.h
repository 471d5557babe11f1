// Character references of HTML: the named entities a page may use for the
// letters, signs and punctuation of European text, and numeric references.
#pragma once

#include <string_view>

namespace xb::html {

// The character a reference stands for, given what stands between '&' and
// ';' ("amp", "#233", "#xE9"); 0 when it is not a reference we know. A
// numeric reference to nothing valid (0, a surrogate, past U+10FFFF) gives
// U+FFFD.
char32_t entity_character(std::string_view name);

}  // namespace xb::html
