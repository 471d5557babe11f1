#include "xbase/objects/utf8.h"

#include "xbase/stdlib/codepage.h"

namespace xb::objects {

std::size_t first_invalid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    // read_utf8 answers U+FFFD for a bad byte; a real U+FFFD is its own three bytes.
    if (read_utf8(text, i) == U'\uFFFD' && text.substr(at, 3) != "\xEF\xBF\xBD") return at;
  }
  return std::string_view::npos;
}

}  // namespace xb::objects
