#include "xbase/term/text_unfold.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "xbase/term/text_line_store.h"
#include "xbase/term/text_wrap.h"

namespace xb {

namespace {

// Rows wrapped in one go past the ones needed: enough that paging down a
// long text moves the lines after them rarely, few enough that a change
// folding them back stays cheap.
constexpr long kUnfoldBatchMax = 8192;
// A batch gives at least this share of the lines after it in rows, so that
// moving those lines costs each row wrapped a few moves at most.
constexpr long kUnfoldMoveShare = 16;
// Once this many rows are wrapped a batch gives at least as many, so that
// paging through a huge last line (nothing after it to move) does not pay
// a batch's setting up for every key.
constexpr long kUnfoldBatchMin = 512;

int unfold_line_count(const TextBuffer& b) { return static_cast<int>(b.lines.size()); }

void unfold_soft_sized(TextBuffer& b) {
  if (b.soft.size() < b.lines.size()) b.soft.resize(b.lines.size(), 0);
}

// The lines wrapping the unwrapped lines from line `r` on may still add
// (about: a row for every line length of their bytes beyond the first).
std::size_t unfold_rows_left(const TextBuffer& b, int r) {
  const std::size_t length = static_cast<std::size_t>(std::max(1, b.line_length));
  std::size_t rows = 0;
  for (std::size_t i = static_cast<std::size_t>(std::max(0, r)); i < b.lines.size(); ++i) {
    if (i < b.soft.size() && (b.soft[i] & kUnwrappedMark) != 0) rows += b.lines[i].size() / length;
  }
  return rows;
}

// Room for `more` lines more, the pages they take made present in pieces
// of kUnfoldPresentStep: wrapping a page of rows then seldom stops on a
// fresh page of the line vector. When the vector must grow it grows once
// for about every row the text has still to give, so paging down a long
// paragraph moves the lines rarely.
constexpr std::uintptr_t kUnfoldPresentStep = 64 << 10;

void unfold_make_room(TextBuffer& b, int r, std::size_t more) {
  const std::size_t n = b.lines.size();
  const auto step_end = [](const TextLine* p) {
    return (reinterpret_cast<std::uintptr_t>(p) + kUnfoldPresentStep) & ~(kUnfoldPresentStep - 1);
  };
  const auto present_to = [&](std::uintptr_t from, std::uintptr_t to) {
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(b.lines.data() + b.lines.capacity());
    to = std::min(to, end);
    if (to > from) text_store_prefault(reinterpret_cast<void*>(from), to - from);
  };
  if (n + more > b.lines.capacity()) {
    const std::size_t want = std::max({n + more, 2 * b.lines.capacity(), n + unfold_rows_left(b, r) + more});
    std::vector<TextLine> grown;
    grown.reserve(want);
    b.soft.reserve(want);
    b.lines.swap(grown);
    present_to(reinterpret_cast<std::uintptr_t>(b.lines.data()), step_end(b.lines.data() + n + more));
    std::move(grown.begin(), grown.end(), std::back_inserter(b.lines));
    return;
  }
  // The piece holding the end is present already (made so when the end
  // entered it); the pieces the new end enters are made present.
  const std::uintptr_t done = step_end(b.lines.data() + n);
  if (reinterpret_cast<std::uintptr_t>(b.lines.data() + n + more) >= done) {
    present_to(done, step_end(b.lines.data() + n + more));
  }
}

}  // namespace

bool is_unwrapped(const TextBuffer& b, int row) {
  return row >= 0 && row < static_cast<int>(b.soft.size()) && (b.soft[static_cast<std::size_t>(row)] & kUnwrappedMark) != 0;
}

bool goes_on(const TextBuffer& b, int row) {
  return is_unwrapped(b, row) && (b.soft[static_cast<std::size_t>(row)] & kGoesOnMark) != 0 && is_unwrapped(b, row + 1);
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

namespace {

// wrap_piece_end over any text with size() and operator[].
template <class Text>
std::size_t unfold_piece_end(const Text& s, std::size_t at, int length) {
  const std::size_t len = static_cast<std::size_t>(std::max(1, length));
  if (s.size() - at <= len) return s.size();
  for (std::size_t j = len; j > 0; --j) {
    if (s[at + j - 1] == ' ') return at + j;
  }
  return at + len;
}

// The end of the line before (no longer than a row) followed by a line.
struct UnfoldCarried {
  std::string_view carried;
  const TextLine& line;
  std::size_t size() const { return carried.size() + line.size(); }
  char operator[](std::size_t i) const { return i < carried.size() ? carried[i] : line[i - carried.size()]; }
};

}  // namespace

std::size_t wrap_piece_end(const TextLine& s, std::size_t at, int length) {
  const std::size_t len = static_cast<std::size_t>(std::max(1, length));
  if (s.size() - at <= len) return s.size();
  // The piece read in place unless the line's gap falls inside it.
  const std::string_view piece = s.view(at, len);
  if (piece.size() != len) return unfold_piece_end(s, at, length);
  for (std::size_t j = len; j > 0; --j) {
    if (piece[j - 1] == ' ') return at + j;
  }
  return at + len;
}

void for_each_row(const TextBuffer& b, const TextRowVisitor& row) {
  std::string carried;
  for (std::size_t i = 0; i < b.lines.size(); ++i) {
    const TextLine& l = b.lines[i];
    const int r = static_cast<int>(i);
    if (!is_unwrapped(b, r)) {
      row({}, l, 0, l.size(), is_soft(b, r));
      continue;
    }
    const bool on = goes_on(b, r);
    const UnfoldCarried text{carried, l};
    const std::size_t c = carried.size();
    auto emit = [&](std::size_t at, std::size_t end, bool soft) {
      const std::string_view head = at < c ? std::string_view(carried).substr(at, std::min(end, c) - at) : std::string_view();
      row(head, l, std::max(at, c) - c, std::max(end, c) - c, soft);
    };
    for (std::size_t at = 0;;) {
      const std::size_t end = unfold_piece_end(text, at, b.line_length);
      if (end < text.size()) {
        emit(at, end, true);
        at = end;
        continue;
      }
      if (on) {
        // The last piece is not a row yet: the next line goes on with it.
        std::string next;
        next.reserve(text.size() - at);
        if (at < c) next.append(carried, at, std::string::npos);
        l.append_to(next, std::max(at, c) - c, std::string::npos);
        carried.swap(next);
      } else {
        emit(at, end, is_soft(b, r));
        carried.clear();
      }
      break;
    }
  }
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

// `line` cut into `pieces` rows to[0], to[1], ...: piece k ends at
// ends[k] (the last at the line's end), each begins where the one before
// ended. From the last piece back, the line cut short as each piece leaves
// it, so a huge line and its rows are not held whole at once.
void unfold_fill_pieces(TextLine line, const std::size_t* ends, std::size_t pieces, TextLine* to) {
  for (std::size_t k = pieces; k-- > 1;) {
    to[k] = line.piece(ends[k - 1]);
    line.resize(ends[k - 1]);
  }
  if (line.capacity() >= line.size() + 16) line.shrink_to_fit();
  to[0] = std::move(line);
}

// Wraps the unwrapped lines from line `r` (not going on into the next) up
// to row `want`, stopping before a line that goes on.
void unfold_lines(TextBuffer& b, int r, long want) {
  const int n = unfold_line_count(b);
  const int length = std::max(1, b.line_length);
  unfold_soft_sized(b);
  // First the rows each line gives, counted: lines [r, i) become rows
  // [r, next_row); when `cut_rows` is not 0, line i gives that many rows
  // from its start and the rest of it stays unwrapped. Where each piece
  // ends is kept (`ends`, from `first_end` on for line r + k), so that no
  // piece is looked for twice.
  std::vector<std::size_t> ends;
  std::vector<std::size_t> first_end;
  int i = r;
  long next_row = r;
  long cut_rows = 0;
  while (i < n && next_row <= want) {
    if (goes_on(b, i)) break;  // a run of its own (unfold_run)
    const TextLine& line = b.lines[static_cast<std::size_t>(i)];
    first_end.push_back(ends.size());
    if ((b.soft[static_cast<std::size_t>(i)] & kUnwrappedMark) != 0) {
      std::size_t end = wrap_piece_end(line, 0, length);
      ends.push_back(end);
      long pieces = 0;
      while (end < line.size() && next_row <= want) {
        end = wrap_piece_end(line, end, length);
        ends.push_back(end);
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
  unfold_make_room(b, i, more);
  b.lines.insert(b.lines.begin() + i, more, TextLine());
  b.soft.insert(b.soft.begin() + i, more, 0);
  long to = next_row;
  if (cut_rows > 0) {
    TextLine& line = b.lines[static_cast<std::size_t>(next_row)];
    const std::size_t* cut = ends.data() + first_end[static_cast<std::size_t>(i - r)];
    line.pieces(0, cut, static_cast<std::size_t>(cut_rows), &b.lines[static_cast<std::size_t>(to - cut_rows)]);
    std::fill_n(b.soft.begin() + (to - cut_rows), cut_rows, 1);
    line.erase(0, cut[cut_rows - 1]);  // the rest stays unwrapped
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
    const std::size_t from = first_end[static_cast<std::size_t>(j - r)];
    const std::size_t pieces = (j + 1 - r < static_cast<int>(first_end.size()) ? first_end[static_cast<std::size_t>(j + 1 - r)] : ends.size()) - from;
    to -= static_cast<long>(pieces);
    unfold_fill_pieces(std::move(b.lines[static_cast<std::size_t>(j)]), ends.data() + from, pieces, &b.lines[static_cast<std::size_t>(to)]);
    std::fill_n(b.soft.begin() + to, pieces - 1, 1);
    b.soft[static_cast<std::size_t>(to) + pieces - 1] = static_cast<char>(bits & 1);
  }
  b.unwrapped_from = static_cast<int>(next_row);
}

// What is read of a huge line of a run at once.
constexpr std::size_t kUnfoldReadMin = 4 << 10;
constexpr std::size_t kUnfoldReadMax = 64 << 10;

// Wraps the run of lines going on into each other from line `c` from its
// front, through row `want` or the run's end. The rows take the places of
// the lines read, so the lines after move only when the text needs more of
// them; what is left starts a row and stays unwrapped at the run's front
// (with empty lines going on after it where the rows needed fewer places).
// The line after the last row put.
int unfold_run(TextBuffer& b, int c, long want) {
  const int length = std::max(1, b.line_length);
  const std::size_t len = static_cast<std::size_t>(length);
  std::string pending;  // read, not in a row yet from `at` on
  std::size_t at = 0;
  int rd = c;            // the next line to read
  int w = c;             // the next place for a row
  bool ended = false;    // the run's last line read whole
  bool partly = false;   // line rd read in part (its front taken)
  char last_soft = 0;    // how the run's last line ended
  auto read_more = [&] {
    TextLine& l = b.lines[static_cast<std::size_t>(rd)];
    // Of a huge line, about what the rows still wanted need.
    const std::size_t room = want == LONG_MAX ? kUnfoldReadMax : static_cast<std::size_t>(std::max(0L, want - w) + 2) * (len + 1);
    const std::size_t piece = std::clamp(room, kUnfoldReadMin, kUnfoldReadMax);
    if (l.size() > piece) {
      l.append_to(pending, 0, piece);
      l.erase(0, piece);
      partly = true;
      return;
    }
    const bool last = !goes_on(b, rd);
    l.append_to(pending);
    l.clear();
    partly = false;
    if (last) {
      ended = true;
      last_soft = static_cast<char>(b.soft[static_cast<std::size_t>(rd)] & 1);
    }
    ++rd;
  };
  auto put_row = [&](std::size_t from, std::size_t to, char bits) {
    while (w == rd && !ended && !partly) read_more();
    TextLine row(std::string_view(pending).substr(from, to - from));
    if (w == rd) {
      // More rows than the run had lines: one more place.
      insert_line(b, w, std::move(row), false);
      unfold_soft_sized(b);
      ++rd;
    } else {
      b.lines[static_cast<std::size_t>(w)] = std::move(row);
    }
    b.soft[static_cast<std::size_t>(w)] = bits;
    ++w;
  };
  for (;;) {
    while (!ended && pending.size() - at <= len) read_more();
    if (pending.size() - at <= len) {
      // The run's last row: the places left over go.
      put_row(at, pending.size(), last_soft);
      erase_lines(b, w, rd);
      b.unwrapped_from = w;
      return w;
    }
    if (w > want) break;
    const std::size_t end = unfold_piece_end(pending, at, length);
    put_row(at, end, 1);
    at = end;
    if (at >= kUnfoldReadMax) {
      pending.erase(0, at);
      at = 0;
    }
  }
  while (w == rd && !ended && !partly) read_more();
  const std::string_view rest = std::string_view(pending).substr(at);
  if (w == rd && partly) {
    // Line rd read in part: the rest goes back to its front.
    b.lines[static_cast<std::size_t>(rd)].insert(0, rest);
  } else {
    // The rest starts the run again; where it ends the run, the places after
    // it go, else they stay as empty lines going on.
    if (w == rd) {
      insert_line(b, w, TextLine(rest), false);
      unfold_soft_sized(b);
      ++rd;
    } else {
      b.lines[static_cast<std::size_t>(w)] = TextLine(rest);
    }
    if (ended) {
      b.soft[static_cast<std::size_t>(w)] = static_cast<char>(kUnwrappedMark | last_soft);
      erase_lines(b, w + 1, rd);
    } else {
      for (int k = w; k < rd; ++k) b.soft[static_cast<std::size_t>(k)] = kUnwrappedMark | kGoesOnMark | 1;
    }
  }
  b.unwrapped_from = w;
  return w;
}

}  // namespace

void unfold_to(TextBuffer& b, int through) {
  if (!b.wrap) return;
  unfold_soft_sized(b);
  long want = -1;
  for (;;) {
    const int n = unfold_line_count(b);
    const long last = std::max(static_cast<long>(through), want);
    int r = std::clamp(b.unwrapped_from, 0, n);
    while (r < n && r <= last && !is_unwrapped(b, r)) ++r;
    if (r >= n || r > last) {
      b.unwrapped_from = r;
      return;
    }
    if (want < 0) {
      // The batch grows with the rows already wrapped and with the lines
      // after them (what one more batch would move), up to its maximum.
      const long after = n - r;
      const long batch = std::min(kUnfoldBatchMax, std::max({2L * std::max(1, b.rows) + 1, std::min(static_cast<long>(r), after),
                                                             after / kUnfoldMoveShare, std::min(static_cast<long>(r), kUnfoldBatchMin)}));
      want = std::max(static_cast<long>(through), r + batch);
    }
    if (goes_on(b, r)) {
      unfold_run(b, r, want);
    } else {
      unfold_lines(b, r, want);
    }
  }
}

std::vector<std::size_t> split_into_rows(TextBuffer& b, int row) {
  const std::vector<std::size_t> starts = wrap_piece_starts(b.lines[static_cast<std::size_t>(row)], std::max(1, b.line_length));
  unfold_soft_sized(b);
  const char end_soft = static_cast<char>(b.soft[static_cast<std::size_t>(row)] & 1);
  const std::size_t more = starts.size() - 1;
  b.unwrapped_from = std::min(b.unwrapped_from, row + 1);
  b.lines.insert(b.lines.begin() + row + 1, more, TextLine());
  b.soft.insert(b.soft.begin() + row + 1, more, 1);
  unfold_fill_pieces(std::move(b.lines[static_cast<std::size_t>(row)]), starts.data() + 1, starts.size(),
                     &b.lines[static_cast<std::size_t>(row)]);
  b.soft[static_cast<std::size_t>(row)] = 1;
  b.soft[static_cast<std::size_t>(row) + more] = end_soft;
  return starts;
}

int rewrap_paragraph_rest(TextBuffer& b, int row) {
  unfold_soft_sized(b);
  const int n = unfold_line_count(b);
  int last = row;
  while (last + 1 < n && is_soft(b, last)) ++last;
  for (int r = row; r < last; ++r) b.soft[static_cast<std::size_t>(r)] = kUnwrappedMark | kGoesOnMark | 1;
  char& end = b.soft[static_cast<std::size_t>(last)];
  end = static_cast<char>((end & ~kGoesOnMark) | kUnwrappedMark);
  b.unwrapped_from = std::min(b.unwrapped_from, row);
  return unfold_run(b, row, LONG_MAX);
}

void unfold_near(TextBuffer& b) { unfold_to(b, rows_needed_through(b)); }

void unfold_all(TextBuffer& b) { unfold_to(b, INT_MAX - 1); }

void fold_paragraph_rest(TextBuffer& b, int row) {
  const int n = unfold_line_count(b);
  if (row <= 0 || row >= n) return;
  int end = row;
  while (end + 1 < n && is_soft(b, end) && !is_unwrapped(b, end)) ++end;
  if (end == row || (is_soft(b, end) && !is_unwrapped(b, end))) return;
  unfold_soft_sized(b);
  // The rows stay where they are: only their marks change.
  for (int r = row; r < end; ++r) b.soft[static_cast<std::size_t>(r)] = kUnwrappedMark | kGoesOnMark | 1;
  char& last = b.soft[static_cast<std::size_t>(end)];
  last = static_cast<char>(last | kUnwrappedMark);
  b.unwrapped_from = std::min(b.unwrapped_from, row);
}

}  // namespace xb
