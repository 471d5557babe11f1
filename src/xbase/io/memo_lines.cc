/*
 * Cuts a text into display lines of a fixed width without storing them. One function finds where
 * the line at a byte position ends and where the next begins; counting, locating and fetching a
 * line all start at byte 0 and repeat that step, feeding each next position back in. Nothing is
 * kept between calls, so fetching lines by number walks the text from its start each time. The
 * registered routines first turn their arguments into a clamped format.
 */
#include "xbase/io/memo_lines.h"

#include "xbase/io/families.h"

namespace xb::io {

namespace {

constexpr unsigned char kSoftBreak = 141;

bool soft_break_at(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]) == kSoftBreak && i + 1 < text.size() && text[i + 1] == '\n';
}

// The length of the line end at i (2 for CR LF, 1 for LF), or 0.
std::size_t line_end_at(std::string_view text, std::size_t i) {
  if (text[i] == '\n') return 1;
  if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return 2;
  return 0;
}

// A tab fills up to the next tab stop: with tab size 4 at column 6 it takes 4 - 2 = 2 columns. The
// tab size is a divisor here, so it must not be 0.
int char_width(char c, int col, const MemoFormat& f) { return c == '\t' ? f.tab - col % f.tab : 1; }

}  // namespace

MemoFormat memo_format(long long width, long long tab, bool wrap) {
  MemoFormat f;
  f.width = width < 1 ? 79 : width > 1000000 ? 1000000 : static_cast<int>(width);
  f.tab = tab < 1 ? 1 : tab > 1000000 ? 1000000 : static_cast<int>(tab);
  // Lets a tab at column 0 fit on the line: width 4 with tab 8 gives tab 3, and width 1 gives tab
  // 1.
  if (f.tab >= f.width) f.tab = f.width > 1 ? f.width - 1 : 1;
  f.wrap = wrap;
  return f;
}

MemoSpan memo_span(std::string_view text, std::size_t pos, const MemoFormat& f) {
  const std::size_t n = text.size();
  int col = 0;
  std::size_t after_blank = 0;  // just after the line's last blank; 0 = none yet
  for (std::size_t i = pos; i < n;) {
    if (const std::size_t eol = line_end_at(text, i)) return {pos, i, i + eol};
    if (soft_break_at(text, i)) {
      i += 2;
      continue;
    }
    const char c = text[i];
    const int w = char_width(c, col, f);
    if (col + w > f.width) {
      if (!f.wrap) {
        std::size_t j = i;
        while (j < n && !line_end_at(text, j)) ++j;
        // The line shows bytes up to i, but next lies past its line end, so the cut-off part is
        // not taken for another line.
        return {pos, i, j < n ? j + line_end_at(text, j) : n};
      }
      if (c == ' ' || c == '\t') return {pos, i, i + 1};
      // With width 4, "ab cd" overflows at 'd' while after_blank is 3, giving {0, 3, 3}; "cd" then
      // starts the next line whole.
      if (after_blank) return {pos, after_blank, after_blank};
      if (i == pos) return {pos, i + 1, i + 1};  // never an empty line that does not move on
      return {pos, i, i};
    }
    if (c == ' ' || c == '\t') after_blank = i + 1;
    col += w;
    ++i;
  }
  return {pos, n, n};
}

std::string memo_span_text(std::string_view text, const MemoSpan& s, const MemoFormat& f) {
  std::string out;
  out.reserve(static_cast<std::size_t>(f.width));
  for (std::size_t i = s.start; i < s.end; ++i) {
    if (soft_break_at(text, i)) {
      ++i;
      continue;
    }
    if (text[i] == '\t') {
      // The output length serves as the column, since soft breaks add nothing to it.
      out.append(static_cast<std::size_t>(char_width('\t', static_cast<int>(out.size()), f)), ' ');
    } else {
      out += text[i];
    }
  }
  if (out.size() > static_cast<std::size_t>(f.width)) out.resize(static_cast<std::size_t>(f.width));
  out.append(static_cast<std::size_t>(f.width) - out.size(), ' ');
  return out;
}

std::string memo_line(std::string_view text, const MemoFormat& f, long long line) {
  if (line < 1) line = 1;
  std::size_t pos = 0;
  for (long long k = 1; pos < text.size(); ++k) {
    const MemoSpan s = memo_span(text, pos, f);
    if (k == line) return memo_span_text(text, s, f);
    pos = s.next;
  }
  return {};
}

long long memo_line_count(std::string_view text, const MemoFormat& f) {
  long long count = 0;
  // A final line end leaves pos at the text's size, so no empty line is counted after it.
  for (std::size_t pos = 0; pos < text.size(); pos = memo_span(text, pos, f).next) ++count;
  return count;
}

long long memo_line_pos(std::string_view text, const MemoFormat& f, long long line) {
  std::size_t pos = 0;
  for (long long k = 1; k < line && pos < text.size(); ++k) pos = memo_span(text, pos, f).next;
  return static_cast<long long>(pos) + 1;
}

// ---- Registered routines ---------------------------------------------------

void register_memo_line_functions(Registry& r) {
  // MEMOLINE(text, width, line, tab, wrap)
  r.add("MEMOLINE", [](Args& a) {
        const MemoFormat f = memo_format(a.integer(1, 79), a.integer(3, 4), a.logical(4, true));
        return Value(memo_line(a.str(0), f, a.integer(2, 1)));
      },
        Purity::Pure);
  // MLCOUNT(text, width, tab, wrap)
  r.add("MLCOUNT", [](Args& a) {
        const MemoFormat f = memo_format(a.integer(1, 79), a.integer(2, 4), a.logical(3, true));
        return Value(memo_line_count(a.str(0), f));
      },
        Purity::Pure);
  // MLPOS(text, width, line, tab, wrap)
  r.add("MLPOS", [](Args& a) {
        const MemoFormat f = memo_format(a.integer(1, 79), a.integer(3, 4), a.logical(4, true));
        return Value(memo_line_pos(a.str(0), f, a.integer(2, 1)));
      },
        Purity::Pure);
}

}  // namespace xb::io
