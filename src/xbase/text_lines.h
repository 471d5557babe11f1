// A text cut into its lines: LF ends a line and a CR before it goes with it;
// a last line without LF counts, an empty one after a final LF does not.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xb {

inline std::vector<std::string> text_lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.emplace_back(line);
    start = end + 1;
  }
  return out;
}

}  // namespace xb
