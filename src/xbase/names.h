// Case-insensitive names (variables, functions, aliases, fields): ASCII
// letters compare without case, every other byte exactly.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xb {

inline char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string upper_name(std::string_view s);
bool iequals(std::string_view a, std::string_view b);

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const;
};

struct NameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return iequals(a, b); }
};

}  // namespace xb
