// Blank trimming for texts read from fields, variables and parameters, which
// come padded with blanks. Only the blank (32) counts; tabs and other
// characters stay. The one helper of the whole program: the framework's
// services::trim and friends are these.
#pragma once

#include <string>
#include <string_view>

namespace xb {

// The part of the text between its leading and trailing blanks.
inline std::string_view trimmed(std::string_view s) {
  std::size_t a = 0;
  std::size_t b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return s.substr(a, b - a);
}

// The part of the text before its trailing blanks.
inline std::string_view rtrimmed(std::string_view s) {
  std::size_t b = s.size();
  while (b > 0 && s[b - 1] == ' ') --b;
  return s.substr(0, b);
}

// The text without leading and trailing blanks.
inline std::string trim(std::string_view s) { return std::string(trimmed(s)); }

// The text without trailing blanks.
inline std::string rtrim(std::string_view s) { return std::string(rtrimmed(s)); }

}  // namespace xb
