/*
 * Turns a text into a TextBuffer's rows, applies cursor and editing keys to them, joins them back
 * into one string and paints the window's part on the screen. view_key and edit_key bring the rows
 * near the window up to date, move the cursor or change the text, and end in keep_in_view, which
 * repairs the cursor and window position. Helpers may therefore leave the column or top row out of
 * range for a moment. Changes keep `lines` and the soft flags in step by row index, then rewrap
 * from the paragraph's wrap start. The selection is an anchor plus the cursor, so whatever moves
 * the cursor also moves the selection's end.
 */
#include "xbase/term/text_buffer.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/term/text_unfold.h"
#include "xbase/term/text_wrap.h"

namespace xb {

namespace {

namespace key = xb::key;

// Kept TABs are shown with stops this far apart. It also stands in for a tab size of 0 or less,
// which keeps the divisions by tab_size valid.
constexpr int kShownTabWidth = 4;

int size_of(const TextLine& s) { return static_cast<int>(s.size()); }

// Needs b.row to be a valid index; keep_in_view is what restores that.
TextLine& line(TextBuffer& b) { return b.lines[static_cast<std::size_t>(b.row)]; }
// Gives -1 when there are no lines, which would make the clamps to [0, last_row] invalid, so a
// buffer must hold at least one line, if only an empty one.
int last_row(const TextBuffer& b) { return static_cast<int>(b.lines.size()) - 1; }

// Blanks alone separate words; punctuation and a kept TAB count as part of a word.
bool is_word_char(char c) { return c != ' '; }

// The column of the next word's start to the right of `col`.
int word_right(const TextLine& s, int col) {
  // Skips the rest of the word, then the blanks after it: in "ab  cd" column 1 goes to 4. From a
  // blank the first loop does nothing, and with no further word the result is the line's length.
  int c = col;
  while (c < size_of(s) && is_word_char(s[static_cast<std::size_t>(c)])) ++c;
  while (c < size_of(s) && !is_word_char(s[static_cast<std::size_t>(c)])) ++c;
  return c;
}

// The column of the start of the word left of `col`.
int word_left(const TextLine& s, int col) {
  // The mirror of word_right, blanks first and then the word, looking at the character before the
  // column: in "ab  cd" column 4 goes to 0.
  int c = col;
  while (c > 0 && !is_word_char(s[static_cast<std::size_t>(c - 1)])) --c;
  while (c > 0 && is_word_char(s[static_cast<std::size_t>(c - 1)])) --c;
  return c;
}

// The end of one row and the start of the next are two cursor positions, even across a soft end,
// so crossing takes a key press of its own. False means the cursor is at the end of the text.
bool move_right(TextBuffer& b) {
  if (b.col < size_of(line(b))) {
    ++b.col;
  } else if (b.row < last_row(b)) {
    ++b.row;
    b.col = 0;
  } else {
    return false;
  }
  return true;
}

bool move_left(TextBuffer& b) {
  if (b.col > 0) {
    --b.col;
  } else if (b.row > 0) {
    --b.row;
    b.col = size_of(line(b));
  } else {
    return false;
  }
  return true;
}

bool word_right_move(TextBuffer& b) {
  // At the line's end there is no word left to skip, so this becomes a plain step to the next row,
  // refused at the end of the text.
  if (b.col >= size_of(line(b))) return move_right(b);
  b.col = word_right(line(b), b.col);
  return true;
}

bool word_left_move(TextBuffer& b) {
  if (b.col == 0) return move_left(b);
  b.col = word_left(line(b), b.col);
  return true;
}

// The column is left alone and may lie past the end of the new row until keep_in_view pulls it
// back.
bool vertical(TextBuffer& b, int by) {
  const int to = std::clamp(b.row + by, 0, last_row(b));
  if (to == b.row) return false;
  b.row = to;
  return true;
}

bool page(TextBuffer& b, int by) {
  const int before = b.row;
  // The window moves by the same amount as the cursor, which keeps its screen row where it can.
  // Only the lower bound is enforced here; a top past the text is brought back to the cursor's row
  // at most by keep_in_view.
  b.top = std::max(0, b.top + by);
  b.row = std::clamp(b.row + by, 0, last_row(b));
  return b.row != before;
}

KeyEffect effect(bool ok) { return ok ? KeyEffect::Done : KeyEffect::Refused; }

// Handles the pure cursor keys for both modes. NotMine tells the caller that the key is free for
// another meaning, while Refused means it was understood but could not move.
KeyEffect move_key(TextBuffer& b, int k) {
  switch (k) {
    case key::kUp: return effect(vertical(b, -1));
    case key::kDown: return effect(vertical(b, 1));
    case key::kLeft: return effect(move_left(b));
    case key::kRight: return effect(move_right(b));
    case key::kCtrlLeft: return effect(word_left_move(b));
    case key::kCtrlRight: return effect(word_right_move(b));
    case key::kHome: b.col = 0; return KeyEffect::Done;
    case key::kEnd: b.col = size_of(line(b)); return KeyEffect::Done;
    case key::kCtrlHome: b.row = b.top; return KeyEffect::Done;
    // The window may reach past the text: with top 20, 10 rows and 25 lines the cursor goes to row
    // 24, not 29.
    case key::kCtrlEnd: b.row = std::min(b.top + b.rows - 1, last_row(b)); return KeyEffect::Done;
    case key::kPgUp: return effect(page(b, -b.rows));
    case key::kPgDn: return effect(page(b, b.rows));
    case key::kCtrlPgUp: b.row = 0; b.col = 0; return KeyEffect::Done;
    // Rows still to be wrapped would change the row count, so they are all unfolded before the
    // last row is looked up.
    case key::kCtrlPgDn: unfold_all(b); b.row = last_row(b); b.col = size_of(line(b)); return KeyEffect::Done;
    // Subtracting 1 first makes a cursor already on a stop go to the one before: with stops every
    // 4, column 8 goes to 4, and so does column 6.
    case key::kShiftTab: b.col = b.col == 0 ? 0 : (b.col - 1) / b.tab_size * b.tab_size; return KeyEffect::Done;
    default: return KeyEffect::NotMine;
  }
}

// Overwriting applies inside the line; at its end the character is appended in either mode. It is
// not refused for length: without wrap the line simply grows.
bool type_char(TextBuffer& b, char c) {
  TextLine& s = line(b);
  const bool replaces = !b.insert && b.col < size_of(s);
  if (replaces) {
    s[static_cast<std::size_t>(b.col)] = c;
  } else {
    s.insert(static_cast<std::size_t>(b.col), 1, c);
  }
  // The cursor is put after the character before the rewrap, which may move it on to another row.
  ++b.col;
  rewrap_from(b, wrap_start(b, b.row), b.row);
  return true;
}

bool enter(TextBuffer& b) {
  if (!b.insert) {
    // In overwrite mode Enter splits nothing, but on the last row it adds an empty line to have
    // somewhere to go.
    if (b.row == last_row(b)) insert_line(b, b.row + 1, std::string(), false);
    ++b.row;
    b.col = 0;
    return true;
  }
  TextLine rest = line(b).piece(static_cast<std::size_t>(b.col));
  line(b).resize(static_cast<std::size_t>(b.col));
  // The second half inherits the old line's end and the first half gets a hard one. Splitting a
  // soft "abcd" at column 2 gives "ab" with a hard end and "cd" still running on into the next
  // row. The flag must be read here, before set_soft clears it.
  insert_line(b, b.row + 1, std::move(rest), is_soft(b, b.row));
  set_soft(b, b.row, false);
  ++b.row;
  b.col = 0;
  rewrap_from(b, wrap_start(b, b.row - 1), b.row);
  return true;
}

// Joins line `row` + 1 to line `row` (without word wrap only when the two
// fit one line); the joined line takes the second one's end.
bool join_next(TextBuffer& b, int row) {
  if (row >= last_row(b)) return false;
  TextLine& s = b.lines[static_cast<std::size_t>(row)];
  const TextLine& next = b.lines[static_cast<std::size_t>(row + 1)];
  if (!b.wrap && size_of(s) + size_of(next) > b.line_length) return false;
  s += next;
  // Takes over the flag before the erase, after which row + 1 would name a different line.
  set_soft(b, row, is_soft(b, row + 1));
  erase_lines(b, row + 1, row + 2);
  return true;
}

// Deletes columns [from, to) of the cursor's row and leaves the cursor at `from`. An empty range
// returns false, which is how Ctrl T at a line's end and Ctrl Backspace at column 0 come to be
// refused.
bool erase_range(TextBuffer& b, int from, int to) {
  if (from >= to) return false;
  line(b).erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  b.col = from;
  rewrap_from(b, wrap_start(b, b.row), b.row);
  return true;
}

// Del at a line's end joins the next line; at a soft end (the line goes on
// in the next) it deletes the next line's first character.
bool del(TextBuffer& b) {
  if (b.col < size_of(line(b))) return erase_range(b, b.col, b.col + 1);
  if (is_soft(b, b.row) && b.row < last_row(b)) {
    // The deletion is tried from the start of the next row; the recursion passes over empty soft
    // rows on the way.
    const int row = b.row;
    b.row = row + 1;
    b.col = 0;
    if (!del(b)) return false;
    // If the rewrap left the cursor at the start of that next row, it goes back to the end of the
    // row where the key was pressed. If the rewrap moved it elsewhere, that place stands.
    if (b.row == row + 1 && b.col == 0) {
      b.row = row;
      b.col = size_of(line(b));
    }
    return true;
  }
  if (!join_next(b, b.row)) return false;
  rewrap_from(b, wrap_start(b, b.row), b.row);
  return true;
}

// Backspace at a line's start joins it to the previous line; after a soft
// end it deletes the previous line's last character.
bool backspace(TextBuffer& b) {
  if (b.col > 0) return erase_range(b, b.col - 1, b.col);
  if (b.row == 0) return false;
  if (is_soft(b, b.row - 1) && b.lines[static_cast<std::size_t>(b.row - 1)].empty()) {
    // An empty line going on in this one holds nothing: the key goes on
    // past it (it is gone when that succeeds).
    erase_lines(b, b.row - 1, b.row);
    // The cursor's line has moved up one index with the erase, so the row follows before the key
    // is tried again.
    --b.row;
    if (backspace(b)) return true;
    insert_line(b, b.row, std::string(), true);  // refused: as it was
    ++b.row;
    return false;
  }
  // The empty soft row was dealt with above, so this row has a last character and the column minus
  // 1 stays at 0 or more.
  if (is_soft(b, b.row - 1)) {
    --b.row;
    b.col = size_of(line(b));
    return erase_range(b, b.col - 1, b.col);
  }
  // The join point is the old length of the previous line, so it has to be noted before the join
  // lengthens it.
  const int col = size_of(b.lines[static_cast<std::size_t>(b.row - 1)]);
  if (!join_next(b, b.row - 1)) return false;
  --b.row;
  b.col = col;
  rewrap_from(b, wrap_start(b, b.row), b.row);
  return true;
}

// Ctrl Y: the line goes; the paragraph before it ends where it ended.
bool delete_line(TextBuffer& b) {
  if (b.lines.size() == 1) {
    // The only line is emptied instead of erased, which keeps the buffer at one line or more.
    b.lines[0].clear();
    b.soft.clear();
  } else {
    // The row before stays soft only if the deleted row was soft too. With A soft, B soft, C hard,
    // deleting B leaves A running on into C; if B ended the paragraph, A now ends it.
    if (b.row > 0) set_soft(b, b.row - 1, is_soft(b, b.row - 1) && is_soft(b, b.row));
    erase_lines(b, b.row, b.row + 1);
    b.row = std::min(b.row, last_row(b));
  }
  b.col = 0;
  rewrap_from(b, wrap_start(b, b.row), b.row);
  return true;
}

// Ctrl N: an empty line above the cursor's line, the cursor on it.
bool new_line_above(TextBuffer& b) {
  if (b.row > 0 && is_soft(b, b.row - 1)) {
    // Inside a paragraph: the line before now ends it.
    set_soft(b, b.row - 1, false);
  }
  insert_line(b, b.row, std::string(), false);
  b.col = 0;
  return true;
}

bool tab(TextBuffer& b) {
  if (b.keep_tabs && b.insert) {
    b.has_tabs = true;
    return type_char(b, '\t');
  }
  // The next stop strictly to the right: with stops every 4, column 5 gives 8 and so 3 blanks, and
  // column 8 gives 12.
  const int stop = (b.col / b.tab_size + 1) * b.tab_size;
  if (!b.insert) {
    // In overwrite mode Tab only moves the cursor, at most to the line's end, and changes no text.
    b.col = std::min(stop, size_of(line(b)));
    return true;
  }
  const int blanks = stop - b.col;
  if (!b.wrap && size_of(line(b)) + blanks > b.line_length) return false;
  line(b).insert(static_cast<std::size_t>(b.col), static_cast<std::size_t>(blanks), ' ');
  b.col = stop;
  rewrap_from(b, wrap_start(b, b.row), b.row);
  return true;
}

// The named keys are matched before the range 32-255, so a code in both would act as the key. Each
// helper's bool becomes Done or Refused, and edit_key marks the buffer changed on Done alone.
KeyEffect change_key(TextBuffer& b, int k) {
  switch (k) {
    case key::kEnter: return effect(enter(b));
    case key::kDel: return effect(del(b));
    case key::kBackspace: return effect(backspace(b));
    case key::kCtrlBackspace: return effect(erase_range(b, word_left(line(b), b.col), b.col));
    case key::kCtrlT: return effect(erase_range(b, b.col, word_right(line(b), b.col)));
    case key::kCtrlY: return effect(delete_line(b));
    case key::ctrl('n'): return effect(new_line_above(b));
    case key::ctrl('b'): return effect(reformat_paragraph(b));
    case key::kTab: return effect(tab(b));
    default: break;
  }
  if (k >= 32 && k <= 255) return effect(type_char(b, static_cast<char>(k)));
  return KeyEffect::NotMine;
}

}  // namespace

TextBuffer make_text_buffer(std::string_view text, int tab_size, int line_length, bool wrap) {
  TextBuffer b;
  b.wrap = wrap;
  b.keep_tabs = tab_size <= 0;
  b.tab_size = b.keep_tabs ? kShownTabWidth : tab_size;
  b.line_length = std::max(1, line_length);
  // A new TextBuffer starts with one empty line, which would otherwise stay in front of the text.
  b.lines.clear();
  bool other_ends = false;
  bool any_end = false;
  std::size_t start = 0;
  std::string current;
  // The line from `start` to `end`: with TABs kept straight from the text.
  auto take = [&](std::size_t end) {
    if (b.keep_tabs) {
      b.lines.emplace_back(text.substr(start, end - start));
      return;
    }
    current.clear();
    for (std::size_t i = start; i < end; ++i) {
      if (text[i] == '\t') current.append(static_cast<std::size_t>(b.tab_size), ' ');
      else current += text[i];
    }
    b.lines.emplace_back(current);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (wrap && c == kSoftBreak[0] && i + 1 < text.size() && text[i + 1] == '\n') {
      // A soft break of an earlier wrap: the line goes on in the next.
      take(i);
      set_soft(b, static_cast<int>(b.lines.size()) - 1, true);
      // Steps onto the LF and starts the next line behind it: a soft break at 10 and 11 gives a
      // start of 12. It does not count as a line end for lf_only.
      start = ++i + 1;
      continue;
    }
    if (c != '\r' && c != '\n') continue;
    take(i);
    any_end = true;
    if (c == '\r') other_ends = true;
    // CR LF is one end, so its LF is skipped here; otherwise it would add an empty line.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // What follows the last end is always a line, even when empty: "" gives one empty line, and "a"
  // with CR LF gives "a" and "".
  take(text.size());
  b.lf_only = any_end && !other_ends;
  b.has_tabs = b.keep_tabs && text.find('\t') != std::string_view::npos;
  if (!b.soft.empty()) set_soft(b, static_cast<int>(b.lines.size()) - 1, false);
  // Long lines are left marked for wrapping later when mark_unwrapped accepts that; otherwise the
  // whole text is wrapped now.
  if (wrap && !mark_unwrapped(b)) wrap_all(b);
  return b;
}

std::string buffer_text(const TextBuffer& b, std::string_view eol) {
  // Sized first (a soft break or the end after each row), then filled.
  std::size_t size = 0;
  for_each_row(b, [&](std::string_view carried, const TextLine&, std::size_t at, std::size_t end, bool soft) {
    // Counts an end after the last row too, so the reserve is slightly large: "ab" soft, "cd" and
    // "e" count 11 bytes with CR LF and fill 9.
    size += carried.size() + (end - at) + (soft ? 2 : eol.size());
  });
  std::string out;
  out.reserve(size);
  bool first = true, soft_before = false;
  for_each_row(b, [&](std::string_view carried, const TextLine& l, std::size_t at, std::size_t end, bool soft) {
    // The separator is written ahead of each row but the first and depends on how the row before
    // ended, so nothing follows the last row.
    if (!first) out.append(soft_before ? std::string_view(kSoftBreak) : eol);
    first = false;
    soft_before = soft;
    out.append(carried);
    l.append_to(out, at, end - at);
  });
  return out;
}

std::vector<std::string> line_texts(const TextBuffer& b) {
  std::vector<std::string> out;
  out.reserve(b.lines.size());
  for_each_row(b, [&](std::string_view carried, const TextLine& l, std::size_t at, std::size_t end, bool) {
    std::string row(carried);
    l.append_to(row, at, end - at);
    out.push_back(std::move(row));
  });
  return out;
}

// Walks the line from column 0 since each TAB's width depends on what precedes it: in "a", TAB,
// "b", column 2 is shown at 4 and column 3 at 5. Columns past the line's end count one cell each.
int shown_column(const TextBuffer& b, int row, int col) {
  if (!b.has_tabs || row < 0 || row >= static_cast<int>(b.lines.size())) return col;
  const TextLine& s = b.lines[static_cast<std::size_t>(row)];
  int shown = 0;
  for (int i = 0; i < col && i < size_of(s); ++i) {
    shown = s[static_cast<std::size_t>(i)] == '\t' ? (shown / kShownTabWidth + 1) * kShownTabWidth : shown + 1;
  }
  return shown + std::max(0, col - size_of(s));
}

namespace {

// Orders anchor and cursor by row, then column, as the selection may have been extended backwards.
std::pair<TextPos, TextPos> selection_span(const TextBuffer& b) {
  const TextPos cursor{b.row, b.col};
  return b.anchor < cursor ? std::make_pair(b.anchor, cursor) : std::make_pair(cursor, b.anchor);
}

}  // namespace

void select_all(TextBuffer& b) {
  // Unfolding first makes the last row and its length final before the cursor is put there.
  unfold_all(b);
  b.selecting = true;
  b.anchor = TextPos{0, 0};
  b.row = last_row(b);
  b.col = size_of(b.lines.back());
}

std::string selected_text(const TextBuffer& b) {
  if (!b.selecting) return {};
  const auto [from, to] = selection_span(b);
  std::string out;
  for (int r = from.row; r <= to.row && r < static_cast<int>(b.lines.size()); ++r) {
    const TextLine& s = b.lines[static_cast<std::size_t>(r)];
    const std::size_t a = r == from.row ? std::min(s.size(), static_cast<std::size_t>(from.col)) : 0;
    const std::size_t z = r == to.row ? std::min(s.size(), static_cast<std::size_t>(to.col)) : s.size();
    // Rows parted by a soft end are joined without a separator, so a wrapped paragraph is copied
    // as one line.
    if (r > from.row && !is_soft(b, r - 1)) out += "\r\n";
    if (z > a) out += s.substr(a, z - a);
  }
  return out;
}

bool erase_selection(TextBuffer& b) {
  if (!b.selecting) return false;
  unfold_near(b);
  // Cleared before the empty check, so a selection whose anchor equals the cursor is dropped even
  // though false is returned.
  b.selecting = false;
  const auto [from, to] = selection_span(b);
  if (from == to) return false;
  TextLine& first = b.lines[static_cast<std::size_t>(from.row)];
  const TextLine& last = b.lines[static_cast<std::size_t>(to.row)];
  // Copied before the resize because both ends may lie in one line: "abcdef" from 2 to 4 keeps
  // "ef", is cut to "ab" and becomes "abef".
  std::string tail = last.substr(std::min(last.size(), static_cast<std::size_t>(to.col)));
  first.resize(std::min(first.size(), static_cast<std::size_t>(from.col)));
  first += tail;
  // The joined line ends as the last selected one did; its flag is read before that row is erased.
  set_soft(b, from.row, is_soft(b, to.row));
  erase_lines(b, from.row + 1, to.row + 1);
  b.row = from.row;
  b.col = from.col;
  b.changed = true;
  rewrap_from(b, wrap_start(b, b.row), b.row);
  keep_in_view(b);
  return true;
}

void insert_text(TextBuffer& b, std::string_view text) {
  unfold_near(b);
  erase_selection(b);
  // Also runs when there was no selection, so that the column is within the line for the cut
  // below.
  keep_in_view(b);
  // Starts with one empty piece and adds one per line end, so there is always a front and a back,
  // and a text closing with a line end leaves an empty last piece.
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (b.wrap && c == kSoftBreak[0] && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;  // a soft break: the paragraph goes on, wrapped here anew
      continue;
    }
    if (c == '\r' || c == '\n') {
      pieces.emplace_back();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\t' && !b.keep_tabs) {
      pieces.back().append(static_cast<std::size_t>(b.tab_size), ' ');
    } else {
      pieces.back() += c;
    }
  }
  TextLine& s = line(b);
  std::string tail = s.substr(static_cast<std::size_t>(b.col));
  s.resize(static_cast<std::size_t>(b.col));
  s += pieces.front();
  // Taken before the old tail is put back, so the cursor lands behind the inserted text. "X", CR
  // LF, "YZ" put at column 2 of "abcd" gives "abX" and "YZcd" with the cursor at column 2 of the
  // second line.
  const int end_col = pieces.size() == 1 ? size_of(s) : size_of(pieces.back());
  const int first = b.row;
  const int added = static_cast<int>(pieces.size()) - 1;
  if (added > 1 && b.wrap) {
    // Whole lines pasted (a large block): wrapped on their own in one pass
    // and inserted at once; only the two lines joined to the text are
    // rewrapped in place.
    pieces.back() += tail;
    const bool end_soft = is_soft(b, first);
    TextBuffer middle;
    middle.wrap = true;
    middle.line_length = b.line_length;
    middle.lines.assign(std::make_move_iterator(pieces.begin() + 1), std::make_move_iterator(pieces.end() - 1));
    wrap_all(middle);
    // Missing entries mean hard ends; they are filled in so that the flags can be inserted one for
    // one with the lines.
    middle.soft.resize(middle.lines.size(), 0);
    const int inserted = static_cast<int>(middle.lines.size());
    b.lines.insert(b.lines.begin() + first + 1, std::make_move_iterator(middle.lines.begin()),
                   std::make_move_iterator(middle.lines.end()));
    b.lines.insert(b.lines.begin() + first + 1 + inserted, std::move(pieces.back()));
    // The flags may be fewer than the lines. If they reach past this row, those behind it must
    // shift along with the lines; if not, there is nothing to shift and just the new rows are set.
    if (first < static_cast<int>(b.soft.size())) {
      b.soft.insert(b.soft.begin() + first + 1, middle.soft.begin(), middle.soft.end());
      b.soft.insert(b.soft.begin() + first + 1 + inserted, 0);
    } else {
      for (int r = 0; r < inserted; ++r) set_soft(b, first + 1 + r, middle.soft[static_cast<std::size_t>(r)] != 0);
    }
    set_soft(b, first, false);
    set_soft(b, first + 1 + inserted, end_soft);
    b.row = first + 1 + inserted;
    b.col = end_col;
    b.changed = true;
    // The lower line goes first: rows it gains lie below `first`, so that index still names the
    // upper line for the second rewrap.
    rewrap_from(b, b.row, b.row);
    rewrap_from(b, wrap_start(b, first), first);
    keep_in_view(b);
    return;
  }
  if (added > 0) {
    pieces.back() += tail;
    const bool end_soft = is_soft(b, first);
    b.lines.insert(b.lines.begin() + first + 1, std::make_move_iterator(pieces.begin() + 1),
                   std::make_move_iterator(pieces.end()));
    if (first < static_cast<int>(b.soft.size())) b.soft.insert(b.soft.begin() + first + 1, static_cast<std::size_t>(added), 0);
    set_soft(b, first, false);
    set_soft(b, first + added, end_soft);
  } else {
    s += tail;
  }
  b.row += added;
  b.col = end_col;
  b.changed = true;
  rewrap_from(b, wrap_start(b, first), first + added);
  keep_in_view(b);
}

namespace {

// The moving key a Shift key stands for, or 0.
int unshifted(int k) {
  switch (k) {
    case key::kShiftUp: return key::kUp;
    case key::kShiftDown: return key::kDown;
    case key::kShiftLeft: return key::kLeft;
    case key::kShiftRight: return key::kRight;
    case key::kShiftHome: return key::kHome;
    case key::kShiftEnd: return key::kEnd;
    default: return 0;
  }
}

// Shift with a cursor key: the selection runs from where it began (the
// cursor before the first such key) to the cursor.
KeyEffect select_key(TextBuffer& b, int k) {
  // Puts the cursor inside the text before it is stored as the anchor.
  keep_in_view(b);
  if (!b.selecting) {
    b.selecting = true;
    b.anchor = TextPos{b.row, b.col};
  }
  const KeyEffect e = move_key(b, unshifted(k));
  keep_in_view(b);
  return e;
}

}  // namespace

KeyEffect view_key(TextBuffer& b, int k) {
  unfold_near(b);
  if (unshifted(k) != 0) return select_key(b, k);
  if (k == key::kEnter) k = key::kDown;
  const KeyEffect e = move_key(b, k);
  // Any key move_key knows drops the selection, even a refused one; a key not handled here leaves
  // it as it was.
  if (e != KeyEffect::NotMine) b.selecting = false;
  keep_in_view(b);
  return e;
}

KeyEffect edit_key(TextBuffer& b, int k) {
  unfold_near(b);
  if (unshifted(k) != 0) return select_key(b, k);
  // Moving keys are tried first, so change_key sees just what move_key did not claim.
  KeyEffect e = move_key(b, k);
  if (e != KeyEffect::NotMine) b.selecting = false;
  if (b.selecting && (k == key::kDel || k == key::kBackspace)) {
    erase_selection(b);
    return KeyEffect::Done;
  }
  // Removes the selected text and goes on, so that the character is typed in its place by
  // change_key.
  if (b.selecting && k >= 32 && k <= 255) erase_selection(b);
  if (e == KeyEffect::NotMine) {
    if (k == key::kIns) {
      // Switching the mode leaves the text alone and so does not set `changed`.
      b.insert = !b.insert;
      e = KeyEffect::Done;
    } else {
      e = change_key(b, k);
      if (e == KeyEffect::Done) b.changed = true;
    }
  }
  keep_in_view(b);
  return e;
}

KeyEffect type_character(TextBuffer& b, char c) {
  unfold_near(b);
  erase_selection(b);
  keep_in_view(b);
  const bool typed = type_char(b, c);
  if (typed) b.changed = true;
  keep_in_view(b);
  return effect(typed);
}

void set_wrap(TextBuffer& b, bool wrap) {
  if (!wrap) unfold_all(b);  // rows stay rows when wrap goes off
  b.wrap = wrap;
  keep_in_view(b);
  rewrap_from(b, wrap_start(b, b.row), b.row);
  // Needed again, as the rewrap can change the rows and the cursor's place among them.
  keep_in_view(b);
}

// A cursor right at the limit is not past it: with a length of 254, column 254 gives false and 255
// true.
bool beyond_line_length(const TextBuffer& b) { return !b.wrap && b.col > b.line_length; }

// The steps depend on each other: the row must be valid before its line's length can limit the
// column, and both before the window is placed. A window of at least one row and column keeps each
// clamp's lower bound at or below its upper one.
void keep_in_view(TextBuffer& b) {
  if (b.lines.empty()) b.lines.emplace_back();
  unfold_near(b);
  b.rows = std::max(1, b.rows);
  b.cols = std::max(1, b.cols);
  b.row = std::clamp(b.row, 0, last_row(b));
  b.col = std::clamp(b.col, 0, size_of(line(b)));
  // Moves the window no further than needed: with 10 rows and the cursor on row 25, top must be 16
  // to 25, so 0 becomes 16 and 30 becomes 25.
  b.top = std::clamp(b.top, std::max(0, b.row - b.rows + 1), b.row);
  const int shown = shown_column(b, b.row, b.col);
  // Works in shown columns, since a kept TAB takes up several cells.
  b.left = std::clamp(b.left, std::max(0, shown - b.cols + 1), shown);
}

namespace {

// The screen image of a line: TABs kept opened to their stop, chr(0) as
// its glyph.
std::string shown_line(const TextBuffer& b, std::string_view s, std::size_t limit) {
  std::string out;
  out.reserve(std::min(s.size(), limit));
  for (char c : s) {
    if (out.size() >= limit) break;
    if (c == '\t' && b.keep_tabs) {
      // The length so far is the current column, so after "ab" a TAB adds 2 blanks. One opened
      // just before the limit may run past it; paint_buffer cuts the row to width.
      out.append(static_cast<std::size_t>(kShownTabWidth - static_cast<int>(out.size()) % kShownTabWidth), ' ');
    } else {
      out += c == '\0' ? kHeldNul : c;
    }
  }
  return out;
}

}  // namespace

namespace {

// The selected part of text line `row`, shown on screen row `screen_row`:
// from the selection's start (or the line's) to its end (or one cell past
// the line, for its line end).
void paint_selected(const TextBuffer& b, int row, int screen_row, int left, Attr selected) {
  const auto [from, to] = selection_span(b);
  if (row < from.row || row > to.row || from == to) return;
  const int first = shown_column(b, row, row == from.row ? from.col : 0) - b.left;
  // The extra cell makes the selected line end visible, so that an empty line inside the selection
  // still shows one marked cell.
  const int end = row == to.row ? shown_column(b, row, to.col)
                                : shown_column(b, row, size_of(b.lines[static_cast<std::size_t>(row)])) + 1;
  for (int c = std::max(0, first); c < std::min(b.cols, end - b.left); ++c) {
    screen().set_attr(screen_row, left + c, selected);
  }
}

}  // namespace

// With both attributes the same, a selection is not told apart from the rest.
void paint_buffer(const TextBuffer& b, int top, int left, Attr attr) { paint_buffer(b, top, left, attr, attr); }

void paint_buffer(const TextBuffer& b, int top, int left, Attr attr, Attr selected) {
  Screen& s = screen();
  std::string shown;  // one row's cells, the same room for every row
  shown.reserve(static_cast<std::size_t>(b.cols));
  for (int r = 0; r < b.rows; ++r) {
    const std::size_t at = static_cast<std::size_t>(b.top + r);
    shown.clear();
    if (at < b.lines.size()) {
      const TextLine& line_text = b.lines[at];
      // Only the part the window shows is opened (a 10 MB line costs its
      // shown part, not its length), unless TABs shift the columns.
      if (b.has_tabs) {
        // TABs before the left edge shift what follows, so opening starts at column 0: with left
        // 20 and 80 columns, 100 cells are opened and the first 20 dropped.
        const std::size_t limit = static_cast<std::size_t>(b.cols + b.left);
        shown = shown_line(b, line_text.substr(0, limit), limit);  // a byte shows as one cell or more
        shown = static_cast<int>(shown.size()) > b.left ? shown.substr(static_cast<std::size_t>(b.left)) : "";
      } else {
        // Without TABs a byte is a cell: the bytes shown copied as they
        // are, chr(0) then given its glyph.
        line_text.append_to(shown, static_cast<std::size_t>(b.left), static_cast<std::size_t>(b.cols));
        if (b.keep_tabs && shown.find('\t') != std::string::npos) {
          shown = shown_line(b, shown, static_cast<std::size_t>(b.cols));  // a TAB typed as a character
        } else {
          if (std::memchr(shown.data(), '\0', shown.size()) != nullptr) std::replace(shown.begin(), shown.end(), '\0', kHeldNul);
        }
      }
    }
    // Fills the row to the window's width, so that rows past the text's end overwrite what stood
    // there, and cuts off an overlong one.
    shown.resize(static_cast<std::size_t>(b.cols), ' ');
    s.put(top + r, left, shown, attr);
    // Comes after the put, which would otherwise paint over the selection's attribute.
    if (b.selecting && at < b.lines.size()) paint_selected(b, static_cast<int>(at), top + r, left, selected);
  }
  // Relies on keep_in_view having run since the last change; otherwise the position may lie
  // outside the window.
  s.set_pos(top + b.row - b.top, left + shown_column(b, b.row, b.col) - b.left);
}

}  // namespace xb
