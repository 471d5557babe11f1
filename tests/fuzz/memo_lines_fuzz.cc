// Memo lines over any text: the first three bytes choose the width, the tab
// size and word wrap, the rest is the text. Lines must follow one another,
// each as wide as asked, and the count must agree with the positions.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "xbase/io/memo_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const xb::io::MemoFormat f = xb::io::memo_format(data[0] % 40, data[1] % 12, data[2] & 1);
  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  const long long count = xb::io::memo_line_count(text, f);
  long long previous = 0;
  for (long long line = 1; line <= count; ++line) {
    const long long pos = xb::io::memo_line_pos(text, f, line);
    if (pos <= previous || pos > static_cast<long long>(text.size())) std::abort();
    previous = pos;
    if (xb::io::memo_line(text, f, line).size() != static_cast<std::size_t>(f.width)) std::abort();
  }
  if (xb::io::memo_line_pos(text, f, count + 1) != static_cast<long long>(text.size()) + 1) std::abort();
  return 0;
}
