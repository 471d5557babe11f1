// Any bytes as an HTML page: the text and the title come out in time and
// size linear in the input, in both code pages, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "xbase/html/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const std::u32string text = xb::html::page_text(page);
  // At most a line end (2) per input character, or one character per byte.
  if (text.size() > 2 * size + 2) std::abort();
  const std::string oem = xb::html::to_oem(text);
  if (oem.size() > 3 * text.size()) std::abort();  // "..." and "EUR" are the longest plain forms
  if (xb::html::to_ansi(text).size() != oem.size()) std::abort();
  if (xb::html::page_title(page).size() > size) std::abort();
  return 0;
}
