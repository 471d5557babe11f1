/*
 * Formats values to fixed widths and prepares expression texts for type checking. The H_PAD
 * functions turn a value into text and share pad for cutting and filling, except that H_PADM joins
 * two texts itself and H_PADR of an array first cuts a line with H_STRLINE. H_TYPE rewrites alias
 * names through parenthesize_aliases before asking for the type.
 */
#include "framework/ui/text.h"
#include "xbase/blanks.h"

#include <cctype>

#include "framework/ui/strline.h"
#include "xbase/compile.h"
#include "xbase/io/memo_lines.h"
#include "xbase/stdlib/support.h"

namespace ui {

namespace {

enum class Side { Right, Left, Both };

// Only the first character of the fill text counts; an empty text or a value of another type means
// a blank.
char fill_of(const xb::Value& fill) { return fill.is_string() && !fill.str().empty() ? fill.str()[0] : ' '; }

using xb::trim;

std::string pad(const std::string& text, long long width, char fill, Side side) {
  if (width <= 0) return {};
  const std::size_t w = static_cast<std::size_t>(width);
  if (text.size() >= w) return text.substr(0, w);
  const std::size_t gap = w - text.size();
  switch (side) {
    case Side::Right: return text + std::string(gap, fill);
    case Side::Left: return std::string(gap, fill) + text;
    // An odd gap puts the extra character on the right: "abc" at width 8 has a gap of 5, so 2 go
    // before it and 3 after.
    case Side::Both: return std::string(gap / 2, fill) + text + std::string(gap - gap / 2, fill);
  }
  return text;
}

// The cast matters for characters above 127, as isalnum is undefined for negative values other
// than EOF.
bool identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

std::string H_PADR(const xb::Value& v, long long width, const xb::Value& fill, const xb::Value& breaks) {
  const char f = fill_of(fill);
  if (!v.deref().is_array()) return pad(xb::stdlib::pad_text(v.deref()), width, f, Side::Right);
  std::string joined;
  for (const xb::Value& item : v.deref().arr().items) {
    // Empty elements at the front add no separator, but one in the middle does: "", "a", "", "b"
    // joins to "a", two blanks and "b".
    if (!joined.empty()) joined += f;
    joined += trim(xb::stdlib::pad_text(item));
  }
  const std::string break_chars = breaks.is_string() ? breaks.str() : std::string(" ,.;:-");
  // What H_STRLINE leaves in joined is dropped. At width 5, "ab" and "cdef" join to "ab cdef", the
  // line cut is "ab ", and the result is "ab" with three blanks.
  const std::string line = ui::H_STRLINE(joined, width, break_chars);
  return pad(trim(line), width, f, Side::Right);
}

std::string H_PADL(const xb::Value& v, long long width, const xb::Value& fill) {
  return pad(xb::stdlib::pad_text(v.deref()), width, fill_of(fill), Side::Left);
}

std::string H_PADC(const xb::Value& v, long long width, const xb::Value& fill) {
  return pad(xb::stdlib::pad_text(v.deref()), width, fill_of(fill), Side::Both);
}

std::string H_PADM(const std::string& left, const std::string& right, long long width) {
  if (width <= 0) return {};
  const std::size_t w = static_cast<std::size_t>(width);
  // This test also keeps the unsigned subtraction below from wrapping round.
  if (left.size() + right.size() >= w) return (left + right).substr(0, w);
  return left + std::string(w - left.size() - right.size(), ' ') + right;
}

long long H_MLPOS(std::string_view text, long long width, long long line, long long tab, bool wrap) {
  return xb::io::memo_line_pos(text, xb::io::memo_format(width, tab, wrap), line);
}

std::string parenthesize_aliases(std::string_view text) {
  std::string out;
  std::size_t copied = 0;
  // Each arrow is handled by walking back over blanks and then over the name, not past what is
  // already copied. So "a->b->c" becomes "(a)->(b)->c", while "(a)->b" stays as it is because ")"
  // is no identifier character.
  for (std::size_t arrow = text.find("->"); arrow != std::string_view::npos; arrow = text.find("->", arrow + 2)) {
    std::size_t end = arrow;
    while (end > copied && text[end - 1] == ' ') --end;
    std::size_t start = end;
    while (start > copied && identifier_char(text[start - 1])) --start;
    if (start == end) continue;
    const char first = text[start];
    if (!(std::isalpha(static_cast<unsigned char>(first)) || first == '_')) continue;
    out.append(text.substr(copied, start - copied));
    out += '(';
    out.append(text.substr(start, end - start));
    out += ')';
    // Copying resumes at the end of the name, so blanks between it and the arrow are kept.
    copied = end;
  }
  out.append(text.substr(copied));
  return out;
}

std::string H_TYPE(std::string_view text) { return xb::type_of_text(parenthesize_aliases(text)); }

}  // namespace ui
