#include "xbase/term/text_wrap.h"

#include "xbase/term/text_unfold.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace xb {

namespace {

int wrap_size(const TextLine& s) { return static_cast<int>(s.size()); }
int wrap_rows(const TextBuffer& b) { return static_cast<int>(b.lines.size()); }

// Where a line longer than `length` is cut: after its last blank within the
// length, else at the length.
int wrap_cut(const TextLine& s, int length) {
  for (int i = std::min(length, wrap_size(s)); i > 0; --i) {
    if (s[static_cast<std::size_t>(i - 1)] == ' ') return i;
  }
  return length;
}

// How much of the start of `next` fits in `room` columns, cut after a blank
// (0 when not even its first word fits).
int wrap_pull(const TextLine& next, int room) {
  for (int i = std::min(room, wrap_size(next)); i > 0; --i) {
    if (next[static_cast<std::size_t>(i - 1)] == ' ') return i;
  }
  return 0;
}

// Line `row` cut at `cut`: the rest begins the next line of the paragraph
// (a new one when the line ended the paragraph).
void wrap_split(TextBuffer& b, int row, int cut) {
  TextLine& s = b.lines[static_cast<std::size_t>(row)];
  std::string rest = s.substr(static_cast<std::size_t>(cut));
  s.resize(static_cast<std::size_t>(cut));
  const int moved = wrap_size(rest);
  if (is_soft(b, row) && row + 1 < wrap_rows(b)) {
    b.lines[static_cast<std::size_t>(row + 1)].insert(0, rest);
    if (b.row == row + 1) b.col += moved;
  } else {
    insert_line(b, row + 1, std::move(rest), is_soft(b, row));
    set_soft(b, row, true);
    if (b.row > row) ++b.row;
  }
  if (b.row == row && b.col > cut) {
    b.row = row + 1;
    b.col -= cut;
  }
}

// A line more than twice the line length long (a paste, a paragraph
// joined by Ctrl B) cut in one pass into the pieces its cutting line by
// line would give, inserted at once, so a long line costs its length and
// not its length squared. The pieces end softly; the last keeps the line's
// end. The cursor stays on its character. The row of the last piece.
int wrap_split_long(TextBuffer& b, int row) {
  const std::vector<std::size_t> starts = split_into_rows(b, row);
  const int added = static_cast<int>(starts.size()) - 1;
  if (b.row == row) {
    // The cursor stays on its character: in the first piece it does not
    // pass the end of.
    int piece = 0;
    while (piece < added && static_cast<std::size_t>(b.col) > starts[static_cast<std::size_t>(piece) + 1]) ++piece;
    b.row = row + piece;
    b.col -= static_cast<int>(starts[static_cast<std::size_t>(piece)]);
  } else if (b.row > row) {
    b.row += added;
  }
  return row + added;
}

// The first `take` bytes of line `row` + 1 moved to the end of line `row`
// (the whole line, and its end, when it all goes).
void wrap_pull_up(TextBuffer& b, int row, int take) {
  TextLine& s = b.lines[static_cast<std::size_t>(row)];
  TextLine& next = b.lines[static_cast<std::size_t>(row + 1)];
  const int at = wrap_size(s);
  if (take >= wrap_size(next)) {
    s += next;
    set_soft(b, row, is_soft(b, row + 1));
    erase_lines(b, row + 1, row + 2);
    if (b.row == row + 1) {
      b.row = row;
      b.col += at;
    } else if (b.row > row + 1) {
      --b.row;
    }
    return;
  }
  s += next.substr(0, static_cast<std::size_t>(take));
  next.erase(0, static_cast<std::size_t>(take));
  if (b.row == row + 1) {
    if (b.col < take) {
      b.row = row;
      b.col += at;
    } else {
      b.col -= take;
    }
  }
}

}  // namespace

bool is_soft(const TextBuffer& b, int row) {
  return row >= 0 && row < static_cast<int>(b.soft.size()) && (b.soft[static_cast<std::size_t>(row)] & 1) != 0;
}

void set_soft(TextBuffer& b, int row, bool soft) {
  if (row < 0) return;
  if (row >= static_cast<int>(b.soft.size())) {
    if (!soft) return;
    b.soft.resize(static_cast<std::size_t>(row) + 1, 0);
  }
  char& bits = b.soft[static_cast<std::size_t>(row)];
  // A line ending hard goes on into nothing.
  bits = static_cast<char>((bits & (soft ? kUnwrappedMark | kGoesOnMark : kUnwrappedMark)) | (soft ? 1 : 0));
}

void insert_line(TextBuffer& b, int at, TextLine text, bool soft) {
  b.unwrapped_from = std::min(b.unwrapped_from, at);
  b.lines.insert(b.lines.begin() + at, std::move(text));
  if (at < static_cast<int>(b.soft.size())) {
    b.soft.insert(b.soft.begin() + at, soft ? 1 : 0);
  } else {
    set_soft(b, at, soft);
  }
}

void erase_lines(TextBuffer& b, int from, int to) {
  if (from >= to) return;
  b.unwrapped_from = std::min(b.unwrapped_from, from);
  b.lines.erase(b.lines.begin() + from, b.lines.begin() + to);
  const int n = static_cast<int>(b.soft.size());
  if (from < n) b.soft.erase(b.soft.begin() + from, b.soft.begin() + std::min(to, n));
}

int wrap_start(const TextBuffer& b, int row) { return row > 0 && is_soft(b, row - 1) ? row - 1 : row; }

void rewrap_from(TextBuffer& b, int from, int through) {
  if (!b.wrap) return;
  const int length = std::max(1, b.line_length);
  // Counted from the text's end: lines come and go above it.
  const int through_from_end = wrap_rows(b) - through;
  int row = std::max(0, from);
  while (row < wrap_rows(b)) {
    if (row > through && is_unwrapped(b, row)) break;  // it wraps when it is reached
    // A page past the rows kept wrapped (the cursor moves with its text) a
    // change still moving the breaks leaves the rest of its paragraph where
    // it stands, marked to be wrapped again when reached (text_unfold.h).
    if (row > std::max({through, rows_needed_through(b), b.selecting ? b.anchor.row : 0}) + b.rows) {
      const int before = wrap_rows(b);
      fold_paragraph_rest(b, row);
      if (wrap_rows(b) != before || is_unwrapped(b, row)) break;
    }
    const TextLine& s = b.lines[static_cast<std::size_t>(row)];
    if (wrap_size(s) > 2 * length) {
      row = wrap_split_long(b, row);
      continue;
    }
    if (wrap_size(s) > length) {
      wrap_split(b, row, wrap_cut(s, length));
      ++row;  // the next line grew: it may need cutting in turn
      continue;
    }
    if (is_soft(b, row) && row + 1 < wrap_rows(b)) {
      const TextLine& next = b.lines[static_cast<std::size_t>(row + 1)];
      const int room = length - wrap_size(s);
      const bool mid_word = !s.empty() && s.back() != ' ' && !next.empty() && next.front() != ' ';
      const std::size_t blank = s.rfind(' ');
      int take = wrap_size(next) <= room ? wrap_size(next) : wrap_pull(next, room);
      if (take == 0 && mid_word && blank != std::string::npos) {
        // The line ends inside a word that goes on below and does not fit
        // whole: the word moves down.
        wrap_split(b, row, static_cast<int>(blank) + 1);
        ++row;
        continue;
      }
      if (take == 0 && mid_word) {
        // A word cut at the line length: its letters come back up.
        take = std::min(room, static_cast<int>(std::min(next.size(), next.find(' '))));
      }
      if (take > 0 || next.empty()) {
        const bool whole = take >= wrap_size(next);
        wrap_pull_up(b, row, take);
        if (!whole) ++row;  // the next line got shorter: it may take words in turn
        continue;
      }
    }
    if (row >= wrap_rows(b) - through_from_end) break;
    ++row;
  }
  if (!b.lines.empty()) set_soft(b, wrap_rows(b) - 1, false);
}

void wrap_all(TextBuffer& b) {
  if (!b.wrap) return;
  // Every long line marked as not wrapped yet (its end kept) and wrapped at
  // once, the rows built in place (text_unfold.h).
  const std::size_t length = static_cast<std::size_t>(std::max(1, b.line_length));
  int first = -1;
  for (std::size_t r = 0; r < b.lines.size(); ++r) {
    if (b.lines[r].size() <= length) continue;
    if (b.soft.size() < b.lines.size()) b.soft.resize(b.lines.size(), 0);
    b.soft[r] = static_cast<char>(b.soft[r] | kUnwrappedMark);
    if (first < 0) first = static_cast<int>(r);
  }
  if (first < 0) return;
  b.unwrapped_from = std::min(b.unwrapped_from, first);
  unfold_all(b);
}

bool reformat_paragraph(TextBuffer& b) {
  keep_in_view(b);
  const int first = b.row;
  if (b.wrap) {
    // Its rows read again as one text where they stand: no joined copy.
    const int after = rewrap_paragraph_rest(b, first);
    b.row = std::min(after, wrap_rows(b) - 1);
    b.col = b.row < after ? wrap_size(b.lines[static_cast<std::size_t>(b.row)]) : 0;
    b.changed = true;
    keep_in_view(b);
    return true;
  }
  int last = first;
  while (last + 1 < wrap_rows(b) && is_soft(b, last)) ++last;
  // Joined into its first line, each row let go as it is taken.
  TextLine& joined = b.lines[static_cast<std::size_t>(first)];
  for (int r = first + 1; r <= last; ++r) {
    joined += b.lines[static_cast<std::size_t>(r)];
    b.lines[static_cast<std::size_t>(r)].clear();
  }
  const bool end_soft = is_soft(b, last);
  erase_lines(b, first + 1, last + 1);
  set_soft(b, first, end_soft);
  const int before = wrap_rows(b);
  const bool wrap = b.wrap;
  b.wrap = true;
  b.row = first;
  b.col = 0;
  rewrap_from(b, first, first);
  b.wrap = wrap;
  const int paragraph_end = first + (wrap_rows(b) - before);
  b.row = std::min(paragraph_end + 1, wrap_rows(b) - 1);
  b.col = b.row > paragraph_end ? 0 : wrap_size(b.lines[static_cast<std::size_t>(b.row)]);
  b.changed = true;
  keep_in_view(b);
  return true;
}

}  // namespace xb
