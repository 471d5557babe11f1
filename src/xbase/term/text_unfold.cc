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

std::vector<std::size_t> wrap_piece_starts(const TextLine& line, int length) {
  std::vector<std::size_t> starts{0};
  for (std::size_t at = wrap_piece_end(line, 0, length); at < line.size(); at = wrap_piece_end(line, at, length)) {
    starts.push_back(at);
  }
  return starts;
}

namespace {

// `line` cut at `starts` into rows to[0], to[1], ...: from the last piece
// back, the line cut short as each piece leaves it, so a huge line and its
// rows are not held whole at once.
void unfold_fill_pieces(TextLine line, const std::vector<std::size_t>& starts, TextLine* to) {
  for (std::size_t k = starts.size(); k-- > 1;) {
    to[k] = line.piece(starts[k]);
    line.resize(starts[k]);
  }
  if (line.capacity() >= line.size() + 16) line.shrink_to_fit();
  to[0] = std::move(line);
}

}  // namespace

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
  unfold_soft_sized(b);
  // First the rows each line gives, counted: lines [r, i) become rows
  // [r, next_row); when `cut_rows` is not 0, line i gives that many rows
  // from its start and the rest of it stays unwrapped.
  int i = r;
  long next_row = r;
  long cut_rows = 0;
  while (i < n && next_row <= want) {
    const TextLine& line = b.lines[static_cast<std::size_t>(i)];
    if ((b.soft[static_cast<std::size_t>(i)] & kUnwrappedMark) != 0) {
      std::size_t end = wrap_piece_end(line, 0, length);
      long pieces = 0;
      while (end < line.size() && next_row <= want) {
        end = wrap_piece_end(line, end, length);
        ++next_row;
        ++pieces;
      }
      if (end < line.size()) {
        cut_rows = pieces;
        break;
      }
    }
    ++i;
    ++next_row;
  }
  // Then room made once after line i, and the rows put in from the last
  // back (each line's rows start at or after the line itself).
  const std::size_t more = static_cast<std::size_t>(next_row - i);
  b.lines.insert(b.lines.begin() + i, more, TextLine());
  b.soft.insert(b.soft.begin() + i, more, 0);
  long to = next_row;
  if (cut_rows > 0) {
    TextLine& line = b.lines[static_cast<std::size_t>(next_row)];
    std::size_t at = 0;
    for (long k = 0; k < cut_rows; ++k) {
      const std::size_t end = wrap_piece_end(line, at, length);
      b.lines[static_cast<std::size_t>(to - cut_rows + k)] = line.piece(at, end - at);
      b.soft[static_cast<std::size_t>(to - cut_rows + k)] = 1;
      at = end;
    }
    line.erase(0, at);  // the rest stays unwrapped
    to -= cut_rows;
  }
  for (int j = i; j-- > r;) {
    const char bits = b.soft[static_cast<std::size_t>(j)];
    if ((bits & kUnwrappedMark) == 0) {
      --to;
      if (to != j) b.lines[static_cast<std::size_t>(to)] = std::move(b.lines[static_cast<std::size_t>(j)]);
      b.soft[static_cast<std::size_t>(to)] = bits;
      continue;
    }
    const std::vector<std::size_t> starts = wrap_piece_starts(b.lines[static_cast<std::size_t>(j)], length);
    to -= static_cast<long>(starts.size());
    unfold_fill_pieces(std::move(b.lines[static_cast<std::size_t>(j)]), starts, &b.lines[static_cast<std::size_t>(to)]);
    std::fill_n(b.soft.begin() + to, starts.size() - 1, 1);
    b.soft[static_cast<std::size_t>(to) + starts.size() - 1] = static_cast<char>(bits & 1);
  }
  b.unwrapped_from = static_cast<int>(next_row);
}

std::vector<std::size_t> split_into_rows(TextBuffer& b, int row) {
  const std::vector<std::size_t> starts = wrap_piece_starts(b.lines[static_cast<std::size_t>(row)], std::max(1, b.line_length));
  unfold_soft_sized(b);
  const char end_soft = static_cast<char>(b.soft[static_cast<std::size_t>(row)] & 1);
  const std::size_t more = starts.size() - 1;
  b.unwrapped_from = std::min(b.unwrapped_from, row + 1);
  b.lines.insert(b.lines.begin() + row + 1, more, TextLine());
  b.soft.insert(b.soft.begin() + row + 1, more, 1);
  unfold_fill_pieces(std::move(b.lines[static_cast<std::size_t>(row)]), starts, &b.lines[static_cast<std::size_t>(row)]);
  b.soft[static_cast<std::size_t>(row)] = 1;
  b.soft[static_cast<std::size_t>(row) + more] = end_soft;
  return starts;
}

void unfold_near(TextBuffer& b) { unfold_to(b, rows_needed_through(b)); }

void unfold_all(TextBuffer& b) { unfold_to(b, INT_MAX - 1); }

void fold_paragraph_rest(TextBuffer& b, int row) {
  const int n = unfold_line_count(b);
  if (row <= 0 || row >= n) return;
  int end = row;
  while (end + 1 < n && is_soft(b, end) && !is_unwrapped(b, end)) ++end;
  if (end == row || is_soft(b, end)) return;
  TextLine& last = b.lines[static_cast<std::size_t>(end)];
  if (is_unwrapped(b, end)) {
    std::string head;
    for (int r = row; r < end; ++r) b.lines[static_cast<std::size_t>(r)].append_to(head);
    last.insert(0, head);
  } else {
    // Joined in one block of its size, each row let go once taken.
    std::size_t bytes = 0;
    for (int r = row; r <= end; ++r) bytes += b.lines[static_cast<std::size_t>(r)].size();
    TextLine joined;
    joined.reserve(bytes);
    for (int r = row; r <= end; ++r) {
      joined += b.lines[static_cast<std::size_t>(r)];
      b.lines[static_cast<std::size_t>(r)].clear();
    }
    last = std::move(joined);
  }
  b.lines[static_cast<std::size_t>(row)] = std::move(last);
  erase_lines(b, row + 1, end + 1);
  unfold_soft_sized(b);
  b.soft[static_cast<std::size_t>(row)] = kUnwrappedMark;
  b.unwrapped_from = std::min(b.unwrapped_from, row);
}

}  // namespace xb
