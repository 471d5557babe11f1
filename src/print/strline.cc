/*
 * Cuts one line of at most the given width off the front of a text and leaves the remainder in
 * that text, so repeated calls walk through it.
 */
#include "print/strline.h"

#include <algorithm>

namespace print {

std::string H_STRLINE(std::string& text, long long width, std::string_view breaks) {
  const std::size_t w = static_cast<std::size_t>(std::max(width, 1LL));
  std::string line;
  auto cut = [&](std::size_t line_end, std::size_t rest_start) {
    line = text.substr(0, line_end);
    text.erase(0, rest_start);
  };
  if (const std::size_t crlf = text.find("\r\n"); crlf != std::string::npos && crlf <= w) {
    cut(crlf, crlf + 2);
  } else if (const std::size_t cr = text.find('\r'); cr != std::string::npos && cr <= w) {
    cut(cr, cr + 1);
  } else if (text.size() > w) {
    // The break character stays on the line: "ab cd ef" at width 4 with a blank as break gives "ab
    // " and leaves "cd ef". Without a break the cut falls at the width.
    const std::size_t last_break = text.find_last_of(breaks, w - 1);
    const std::size_t end = last_break == std::string::npos ? w : last_break + 1;
    cut(end, end);
  } else {
    // A moved-from string has unspecified contents, hence the clear.
    line = std::move(text);
    text.clear();
  }
  return line;
}

void register_strline_functions(xb::Registry& r) {
  r.add("H_STRLINE", [](xb::Args& a) {
    std::string text = a.str(0);
    const std::string breaks = a[2].is_string() ? a[2].str() : std::string(kLineBreaks);
    std::string line = H_STRLINE(text, a.integer(1, 0), breaks);
    a.set(0, xb::Value(std::move(text)));
    return xb::Value(std::move(line));
  });
}

}  // namespace print
