// Blank trimming and padding for texts read from and written to fields,
// variables and parameters, which come padded with blanks. Only the blank
// (32) counts unless a set of characters is given; tabs and other characters
// stay. The one helper of the whole program: the framework's services::trim
// and friends are these.
#pragma once

#include <cstdint>
#include <cstring>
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

// The part of the text before its trailing blanks. Wide character fields
// are mostly blanks: eight are compared at a time first.
inline std::string_view rtrimmed(std::string_view s) {
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020ull;
  std::size_t b = s.size();
  while (b >= 8) {
    std::uint64_t eight;
    std::memcpy(&eight, s.data() + b - 8, 8);
    if (eight != kEightBlanks) break;
    b -= 8;
  }
  while (b > 0 && s[b - 1] == ' ') --b;
  return s.substr(0, b);
}

// The part of the text after its leading blanks.
inline std::string_view ltrimmed(std::string_view s) {
  std::size_t a = 0;
  while (a < s.size() && s[a] == ' ') ++a;
  return s.substr(a);
}

// The part of the text between its leading and trailing characters of `set`
// (kBlanksAndTabs below for lines of a settings or script file, say).
inline std::string_view trimmed(std::string_view s, std::string_view set) {
  std::size_t a = 0;
  std::size_t b = s.size();
  while (a < b && set.find(s[a]) != std::string_view::npos) ++a;
  while (b > a && set.find(s[b - 1]) != std::string_view::npos) --b;
  return s.substr(a, b - a);
}

// The text without leading and trailing blanks.
inline std::string trim(std::string_view s) { return std::string(trimmed(s)); }

// The text without leading and trailing characters of `set`.
inline std::string trim(std::string_view s, std::string_view set) { return std::string(trimmed(s, set)); }

// Blanks and tabs: what a line of a settings or script file is trimmed of.
inline constexpr std::string_view kBlanksAndTabs = " \t";

// The text without trailing blanks.
inline std::string rtrim(std::string_view s) { return std::string(rtrimmed(s)); }

// The text cut or filled with blanks to exactly `width` characters: a field
// of a fixed-width record or line.
inline std::string padded(std::string_view s, std::size_t width) {
  std::string out(s.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// The text filled with blanks to at least `width` characters; a longer text
// stays whole.
inline std::string widened(std::string_view s, std::size_t width) {
  std::string out(s);
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

}  // namespace xb
