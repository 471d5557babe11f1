// Key-script files: any text is read or refused with a line number.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "xbase/term/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    xb::parse_key_script(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const xb::KeyScriptError& e) {
    if (e.line < 1) __builtin_trap();
  }
  return 0;
}
