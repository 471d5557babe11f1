// The lines of an error list text (lines end in CR LF), for the tests that
// read error lists.
#pragma once

#include <string>
#include <vector>

namespace formula::testing {

inline std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", at);
    out.push_back(text.substr(at, end - at));
    if (end == std::string::npos) return out;
    at = end + 2;
  }
}

}  // namespace formula::testing
