/*
 * Cuts a text into lines by width. next_line does the search on a view and only moves a position;
 * H_STRLINE calls it from position 0 and erases what was consumed, and the registered function
 * writes that remainder back to its first argument.
 */
#include "framework/ui/strline.h"

#include <algorithm>

namespace ui {

std::string_view next_line(std::string_view text, std::size_t& pos, long long width, std::string_view breaks) {
  const std::size_t w = static_cast<std::size_t>(std::max(width, 1LL));
  const std::string_view rest = text.substr(std::min(pos, text.size()));
  const std::string_view window = rest.substr(0, w + 2);  // a line end right after the width counts
  std::string_view line;
  // With width 5, "abcde\r\nx" has its pair at index 5, which still fits: the line is "abcde" and
  // pos moves by 7. A fitting pair wins even over an earlier lone CR, which then stays in the
  // line.
  if (const std::size_t crlf = window.find("\r\n"); crlf != std::string_view::npos && crlf <= w) {
    line = rest.substr(0, crlf);
    pos += crlf + 2;
  } else if (const std::size_t cr = window.find('\r'); cr != std::string_view::npos && cr <= w) {
    line = rest.substr(0, cr);
    pos += cr + 1;
  } else if (rest.size() > w) {
    const std::size_t last_break = rest.substr(0, w).find_last_of(breaks);
    // With width 5, "ab cdef" has its last break at index 2, so the line is "ab " and "cdef"
    // remains.
    const std::size_t end = last_break == std::string_view::npos ? w : last_break + 1;
    line = rest.substr(0, end);
    pos += end;
  } else {
    line = rest;
    pos = text.size();
  }
  return line;
}

std::string H_STRLINE(std::string& text, long long width, std::string_view breaks) {
  std::size_t pos = 0;
  std::string line(next_line(text, pos, width, breaks));
  text.erase(0, pos);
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

}  // namespace ui
