/*
 * Derives a field's column title, screen label and list heading lines from its name, ignoring
 * trailing blanks and padding each to one common width.
 */
#include "engine/field_titles.h"

#include <algorithm>

#include "framework/ui/strline.h"
#include "xbase/blanks.h"

namespace engine {
namespace {

constexpr std::size_t kFieldTitleWidth = 20;

}  // namespace

std::string browse_column_title(std::string_view name, int width) {
  const std::string_view n = xb::rtrimmed(name);
  // The lower bound of 1 also keeps a negative width from turning into a huge unsigned length.
  return xb::padded(n.substr(0, static_cast<std::size_t>(std::max(1, width))), kFieldTitleWidth);
}

std::string screen_label(std::string_view name) {
  const std::string_view n = xb::rtrimmed(name);
  return xb::padded(n.substr(0, kFieldTitleWidth), kFieldTitleWidth);
}

std::array<std::string, 4> list_title_lines(std::string_view name, int width) {
  const std::string_view n = xb::rtrimmed(name);
  const long long piece = std::min<long long>(std::max(1, width), static_cast<long long>(kFieldTitleWidth));
  std::array<std::string, 4> lines;
  std::size_t pos = 0;
  for (std::string& line : lines) {
    while (pos < n.size() && n[pos] == ' ') ++pos;  // a piece never starts with the blank it was cut at
    // The position carries over from piece to piece; once the name is used up, the remaining lines
    // are all blanks.
    line = xb::padded(pos < n.size() ? ui::next_line(n, pos, piece, " ;.,-") : std::string_view(), kFieldTitleWidth);
  }
  return lines;
}

}  // namespace engine
