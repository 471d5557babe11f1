#include "xbase/term/text_unfold.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "xbase/term/text_wrap.h"

namespace xb {

namespace {

// Rows wrapped in one go past the ones needed: enough that paging down a
// long text moves the lines after them rarely, few enough that a change
// folding them back stays cheap.
constexpr long kUnfoldBatchMax = 4096;

int unfold_line_count(const TextBuffer& b) { return static_cast<int>(b.lines.size()); }

void unfold_soft_sized(TextBuffer& b) {
  if (b.soft.size() < b.lines.size()) b.soft.resize(b.lines.size(), 0);
}

}  // namespace

bool is_unwrapped(const TextBuffer& b, int row) {
  return row >= 0 && row < static_cast<int>(b.soft.size()) && (b.soft[static_cast<std::size_t>(row)] & kUnwrappedMark) != 0;
}

bool mark_unwrapped(TextBuffer& b) {
  const std::size_t length = static_cast<std::size_t>(std::max(1, b.line_length));
  int first = -1;
  for (int r = 0; r < unfold_line_count(b); ++r) {
    if (b.lines[static_cast<std::size_t>(r)].size() <= length) continue;
    if (is_soft(b, r)) return false;
    if (first < 0) first = r;
  }
  b.unwrapped_from = first < 0 ? unfold_line_count(b) : first;
  if (first < 0) return true;
  unfold_soft_sized(b);
  for (std::size_t r = static_cast<std::size_t>(first); r < b.lines.size(); ++r) {
    if (b.lines[r].size() > length) b.soft[r] = static_cast<char>(b.soft[r] | kUnwrappedMark);
  }
  return true;
}

std::size_t wrap_piece_end(const TextLine& s, std::size_t at, int length) {
  const std::size_t len = static_cast<std::size_t>(std::max(1, length));
  if (s.size() - at <= len) return s.size();
  for (std::size_t j = len; j > 0; --j) {
    if (s[at + j - 1] == ' ') return at + j;
  }
  return at + len;
}

int rows_needed_through(const TextBuffer& b) { return std::max(b.row, b.top) + 2 * std::max(1, b.rows) + 1; }

void unfold_to(TextBuffer& b, int through) {
  if (!b.wrap) return;
  const int n = unfold_line_count(b);
  int r = std::clamp(b.unwrapped_from, 0, n);
  while (r < n && r <= through && !is_unwrapped(b, r)) ++r;
  if (r >= n || r > through) {
    b.unwrapped_from = r;
    return;
  }
  // The batch grows with the rows already wrapped and with the lines after
  // them (what one more batch would move), up to its maximum.
  const long batch = std::min(kUnfoldBatchMax, std::max(2L * std::max(1, b.rows) + 1, static_cast<long>(std::min(r, n - r))));
  const long want = std::max(static_cast<long>(through), r + batch);
  const int length = std::max(1, b.line_length);
  std::vector<TextLine> out;
  std::vector<char> out_soft;
  int i = r;
  long next_row = r;
  while (i < n && next_row <= want) {
    TextLine& line = b.lines[static_cast<std::size_t>(i)];
    const char bits = i < static_cast<int>(b.soft.size()) ? b.soft[static_cast<std::size_t>(i)] : 0;
    if ((bits & kUnwrappedMark) == 0) {
      out.push_back(std::move(line));
      out_soft.push_back(bits);
      ++i;
      ++next_row;
      continue;
    }
    std::size_t at = 0;
    std::size_t end = wrap_piece_end(line, at, length);
    while (end < line.size() && next_row <= want) {
      out.emplace_back(line.substr(at, end - at));
      out_soft.push_back(1);
      at = end;
      end = wrap_piece_end(line, at, length);
      ++next_row;
    }
    if (end < line.size()) {
      line.erase(0, at);  // the rest stays unwrapped
      break;
    }
    if (at == 0) {
      out.push_back(std::move(line));
    } else {
      out.emplace_back(line.substr(at));
    }
    out_soft.push_back(static_cast<char>(bits & 1));
    ++i;
    ++next_row;
  }
  unfold_soft_sized(b);
  const std::size_t replaced = static_cast<std::size_t>(i - r);
  if (out.size() > replaced) {
    const std::size_t more = out.size() - replaced;
    b.lines.insert(b.lines.begin() + i, more, TextLine());
    b.soft.insert(b.soft.begin() + i, more, 0);
  }
  std::move(out.begin(), out.end(), b.lines.begin() + r);
  std::copy(out_soft.begin(), out_soft.end(), b.soft.begin() + r);
  b.unwrapped_from = r + static_cast<int>(out.size());
}

void unfold_near(TextBuffer& b) { unfold_to(b, rows_needed_through(b)); }

void unfold_all(TextBuffer& b) { unfold_to(b, INT_MAX - 1); }

void fold_paragraph_rest(TextBuffer& b, int row) {
  const int n = unfold_line_count(b);
  if (row <= 0 || row >= n) return;
  int end = row;
  while (end + 1 < n && is_soft(b, end) && !is_unwrapped(b, end)) ++end;
  if (end == row || is_soft(b, end)) return;
  std::string head;
  for (int r = row; r < end; ++r) b.lines[static_cast<std::size_t>(r)].append_to(head);
  TextLine& last = b.lines[static_cast<std::size_t>(end)];
  if (is_unwrapped(b, end)) {
    last.insert(0, head);
  } else {
    head.reserve(head.size() + last.size());
    last.append_to(head);
    last = TextLine(std::move(head));
  }
  b.lines[static_cast<std::size_t>(row)] = std::move(last);
  erase_lines(b, row + 1, end + 1);
  unfold_soft_sized(b);
  b.soft[static_cast<std::size_t>(row)] = kUnwrappedMark;
  b.unwrapped_from = std::min(b.unwrapped_from, row);
}

}  // namespace xb
