// Any pattern against any text: the input is the pattern, a NUL, then the
// text. Compiling never crashes, and walking every match ends, with matches
// in order inside the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "xbase/io/regex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  if (nul == std::string_view::npos) return 0;
  const std::string_view pattern = input.substr(0, nul);
  const std::string_view text = input.substr(nul + 1);
  for (const bool multiline : {false, true}) {
    std::string error;
    auto regex = xb::io::Regex::compile(pattern, xb::io::RegexFlags{!multiline, multiline}, error);
    if (!regex) {
      if (error.empty()) std::abort();
      continue;
    }
    std::size_t last_start = 0;
    std::size_t matches = 0;
    regex->each_match(text, 0, [&](const std::vector<xb::io::RegexGroup>& groups) {
      const xb::io::RegexGroup& whole = groups.at(0);
      if (!whole.matched || whole.end > text.size() || whole.start > whole.end) std::abort();
      if (matches && whole.start < last_start) std::abort();
      // At most two matches start at one place: an empty one, then a
      // non-empty one found by the retry after it.
      if (++matches > 2 * (text.size() + 1)) std::abort();
      last_start = whole.start;
      return true;
    });
  }
  return 0;
}
