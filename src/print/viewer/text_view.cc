/*
 * Keeps a screenful of consecutive records of a text file and moves it, and a cursor in it, over
 * the file. The reader knows records only by offset, so the view does the line numbering: lines_
 * and first_line_ must change together. Moves down read from the offset of the last line shown and
 * skip or reuse that record; moves up read back from the first one. Freezing splits off the rows
 * and columns before the cursor, shrinks the scrolling part and sets limits that moves up and left
 * do not pass.
 */
#include "print/viewer/text_view.h"

#include <algorithm>
#include <array>

#include "framework/services/blanks.h"
#include "xbase/stdlib/codepage.h"

namespace print::viewer {

TextView::TextView(LineReader& reader, int rows, int columns)
    : reader_(reader), rows_(std::max(1, rows)), columns_(std::max(1, columns)) {}

void TextView::clear() {
  // Comes first because it gives the frozen rows and columns back to the screen size.
  release_freeze();
  lines_.clear();
  first_line_ = 0;
  cursor_row_ = 1;
  hit_ = {};
}

// The offset and the number must name the same record; nothing here can check that. A first line
// of 0 goes with an empty screen.
void TextView::fill_from(std::int64_t offset, std::int64_t number) {
  lines_ = reader_.forward(offset, rows_);
  first_line_ = lines_.empty() ? 0 : number;
}

void TextView::reload() {
  release_freeze();
  reader_.reset();
  hit_ = {};
  cursor_row_ = cursor_column_ = first_column_ = 1;
  fill_from(0, 1);
}

bool TextView::walk_to(std::int64_t k, LineRecord& found, std::int64_t& number) {
  std::vector<LineRecord> chunk = reader_.forward(0, kJumpChunk);
  std::int64_t first = 1;  // the number of chunk[0]
  while (!chunk.empty()) {
    const std::int64_t last = first + static_cast<std::int64_t>(chunk.size()) - 1;
    if (k >= first && k <= last) {
      found = chunk[static_cast<std::size_t>(k - first)];
      number = k;
      return true;
    }
    // A chunk of one record holds just the repeated line, so the file has ended. Only the first
    // chunk has no repeated line, hence its own test for being short.
    if (chunk.size() < 2 || reader_.failed() || (first == 1 && static_cast<int>(chunk.size()) < kJumpChunk))
      return false;
    chunk = reader_.forward(chunk.back().offset, kJumpChunk);
    first = last;
  }
  return false;
}

void TextView::place(const LineRecord& record, std::int64_t number, int row) {
  std::vector<LineRecord> above =
      reader_.backward(record.offset, static_cast<int>(std::min<std::int64_t>(row - 1, number - limit_line_)));
  std::vector<LineRecord> below = reader_.forward(record.offset, rows_ - static_cast<int>(above.size()));
  first_line_ = number - static_cast<std::int64_t>(above.size());
  cursor_row_ = static_cast<int>(above.size()) + 1;
  above.insert(above.end(), below.begin(), below.end());
  lines_ = std::move(above);
  if (lines_.empty()) first_line_ = 0;
}

void TextView::show_line(std::int64_t k, int cursor_row, int cursor_column, int text_column) {
  hit_ = {};
  cursor_row_ = std::clamp(cursor_row, 1, rows_);
  cursor_column_ = std::clamp(cursor_column, 1, columns_);
  if (text_column > 2048 || text_column < 1) text_column = 1;
  // Scrolls so that the text column lies under the cursor: text column 100 at cursor column 20
  // gives 81, and 81 + 19 = 100.
  first_column_ = text_column > cursor_column_ ? text_column - cursor_column_ + 1 : 1;
  LineRecord found;
  std::int64_t number = 0;
  if (k <= 1 || !walk_to(k, found, number)) {
    fill_from(0, 1);
    if (k > 1) cursor_row_ = 1;  // beyond the end: the beginning
  } else if (cursor_row_ == 1) {
    fill_from(found.offset, number);
  } else {
    place(found, number, cursor_row_);
  }
  cursor_row_ = std::min<int>(cursor_row_, std::max<int>(1, static_cast<int>(lines_.size())));
}

// Reads two records because the first is the last line already shown. A full screen loses its top
// line; a shorter one just grows. The cursor row stays, so on a scrolled screen it names the next
// line.
bool TextView::step_forward() {
  if (lines_.empty()) return false;
  std::vector<LineRecord> next = reader_.forward(lines_.back().offset, 2);
  if (next.size() < 2) return false;
  if (static_cast<int>(lines_.size()) == rows_) {
    lines_.erase(lines_.begin());
    ++first_line_;
  }
  lines_.push_back(std::move(next[1]));
  return true;
}

bool TextView::step_backward() {
  if (lines_.empty() || first_line_ <= limit_line_) return false;
  std::vector<LineRecord> prev = reader_.backward(lines_.front().offset, 1);
  if (prev.empty()) return false;
  lines_.insert(lines_.begin(), std::move(prev[0]));
  --first_line_;
  if (static_cast<int>(lines_.size()) > rows_) lines_.pop_back();
  return true;
}

// Scrolls first and moves the cursor only when the text can go no further; cursor_down() does it
// the other way round, scrolling only from the last row.
bool TextView::down() {
  if (empty()) return false;
  if (static_cast<int>(lines_.size()) == rows_ && step_forward()) return true;
  if (cursor_row_ < static_cast<int>(lines_.size())) {
    ++cursor_row_;
    return true;
  }
  return false;
}

bool TextView::up() {
  if (empty()) return false;
  if (step_backward()) return true;
  if (cursor_row_ > 1) {
    --cursor_row_;
    return true;
  }
  return false;
}

bool TextView::cursor_down() {
  if (empty()) return false;
  if (cursor_row_ < static_cast<int>(lines_.size())) {
    ++cursor_row_;
    return true;
  }
  return static_cast<int>(lines_.size()) == rows_ && step_forward();
}

bool TextView::cursor_up() {
  if (empty()) return false;
  if (cursor_row_ > 1) {
    --cursor_row_;
    return true;
  }
  return step_backward();
}

bool TextView::left() {
  if (empty() || first_column_ <= limit_column_) return false;
  --first_column_;
  return true;
}

bool TextView::right() {
  // The last visible column is first_column_ + columns_ - 1. With length 254 and 80 columns the
  // view scrolls up to first column 175, which shows 175-254.
  if (empty() || first_column_ + columns_ > reader_.max_length()) return false;
  ++first_column_;
  return true;
}

bool TextView::cursor_left() {
  if (empty()) return false;
  if (cursor_column_ > 1) {
    --cursor_column_;
    return true;
  }
  return left();
}

bool TextView::cursor_right() {
  if (empty()) return false;
  if (cursor_column_ < columns_) {
    ++cursor_column_;
    return true;
  }
  return right();
}

// Scrolls no more than needed. With 80 columns from column 1, column 100 gives first column 21 and
// cursor column 80. Columns before the limit are raised to it, so home() stops at the frozen part.
void TextView::show_column(int column) {
  column = std::max(limit_column_, column);
  if (column < first_column_) first_column_ = column;
  if (column >= first_column_ + columns_) first_column_ = column - columns_ + 1;
  cursor_column_ = column - first_column_ + 1;
}

bool TextView::home() {
  if (empty()) return false;
  show_column(1);
  return true;
}

bool TextView::end() {
  if (empty()) return false;
  const std::string& text = lines_[static_cast<std::size_t>(cursor_row_ - 1)].text;
  show_column(static_cast<int>(services::rtrim(text).size()) + 1);
  return true;
}

bool TextView::page_down() {
  if (empty()) return false;
  std::vector<LineRecord> next = reader_.forward(lines_.back().offset, rows_);
  if (next.size() < 2) {
    if (cursor_row_ == static_cast<int>(lines_.size())) return false;
    cursor_row_ = static_cast<int>(lines_.size());
    return true;
  }
  first_line_ += static_cast<std::int64_t>(lines_.size()) - 1;
  lines_ = std::move(next);
  cursor_row_ = std::min<int>(cursor_row_, static_cast<int>(lines_.size()));
  return true;
}

bool TextView::page_up() {
  if (empty()) return false;
  if (first_line_ <= limit_line_) {
    if (cursor_row_ == 1) return false;
    cursor_row_ = 1;
    return true;
  }
  std::vector<LineRecord> prev = reader_.backward(lines_.front().offset, rows_ - 1);
  if (static_cast<int>(prev.size()) < rows_ - 1 || first_line_ - static_cast<std::int64_t>(prev.size()) < limit_line_) {
    fill_from(limit_offset_, limit_line_);  // near the start: the first screen
    return true;
  }
  first_line_ -= static_cast<std::int64_t>(prev.size());
  prev.push_back(lines_.front());
  lines_ = std::move(prev);
  return true;
}

bool TextView::top() {
  if (empty()) return false;
  fill_from(limit_offset_, limit_line_);
  cursor_row_ = 1;
  return true;
}

bool TextView::bottom() {
  if (empty()) return false;
  // Counted from the screen's last line on without keeping any text; then
  // the last record is read and the screen filled up to it.
  LineRecord last = lines_.back();
  std::int64_t number = first_line_ + static_cast<std::int64_t>(lines_.size()) - 1;
  std::int64_t last_offset = last.offset;
  const std::int64_t count = reader_.count_to_end(last.offset, last_offset);
  if (count > 1) {
    std::vector<LineRecord> at_end = reader_.forward(last_offset, 1);
    if (!at_end.empty()) {
      last = at_end.front();
      number += count - 1;
    }
  }
  place(last, number, rows_);
  return true;
}

bool TextView::search(const std::string& wanted) {
  const std::string needle = xb::upper852(services::rtrim(wanted));
  if (needle.empty() || empty()) return false;
  // The search folds each byte through a table made once: no copy of a
  // line is made to compare it.
  std::array<unsigned char, 256> fold{};
  for (int c = 0; c < 256; ++c) fold[static_cast<std::size_t>(c)] = xb::upper852(static_cast<unsigned char>(c));
  const auto byte = [&fold](char c) { return fold[static_cast<unsigned char>(c)]; };
  const unsigned char head = static_cast<unsigned char>(needle[0]);
  auto find_in = [&](const std::string& text, std::size_t from) {
    // Also keeps the unsigned subtraction below from wrapping when the text is shorter than the
    // needle.
    if (from >= text.size() || text.size() - from < needle.size()) return std::string::npos;
    const std::size_t last = text.size() - needle.size();
    for (std::size_t i = from; i <= last; ++i) {
      if (byte(text[i]) != head) continue;
      std::size_t k = 1;
      while (k < needle.size() && byte(text[i + k]) == static_cast<unsigned char>(needle[k])) ++k;
      if (k == needle.size()) return i;
    }
    return std::string::npos;
  };
  // The cursor's line after the cursor, then the rest of the screen.
  const std::size_t row0 = static_cast<std::size_t>(cursor_row_ - 1);
  std::size_t column = std::string::npos;
  std::size_t row = row0;
  for (; row < lines_.size(); ++row) {
    // A column counted from 1, used as an index from 0, starts one byte after the cursor, so a
    // repeated search passes the hit it stands on.
    const std::size_t from = row == row0 ? static_cast<std::size_t>(text_column()) : 0;
    column = find_in(lines_[row].text, from);
    if (column != std::string::npos) break;
  }
  if (column != std::string::npos) {
    cursor_row_ = static_cast<int>(row) + 1;
  } else {
    // Chunks of 50 from the screen's last line on.
    LineRecord last = lines_.back();
    std::int64_t number = first_line_ + static_cast<std::int64_t>(lines_.size()) - 1;
    bool found = false;
    while (!found) {
      std::vector<LineRecord> chunk = reader_.forward(last.offset, kJumpChunk + 1);
      for (std::size_t i = 1; i < chunk.size() && !found; ++i) {
        column = find_in(chunk[i].text, 0);
        if (column != std::string::npos) {
          found = true;
          last = chunk[i];
          number += static_cast<std::int64_t>(i);
        }
      }
      if (found) break;
      // The end of the file was reached. Only local values have changed so far, so the screen, the
      // cursor and the previous hit stay.
      if (static_cast<int>(chunk.size()) < kJumpChunk + 1) return false;
      number += kJumpChunk;
      last = chunk.back();
    }
    place(last, number, cursor_row_);
  }
  const int first = static_cast<int>(column) + 1;
  hit_ = {cursor_line(), first, first + static_cast<int>(needle.size()) - 1};
  // The end is shown first and the start last, so the cursor ends on the start, which stays
  // visible even when the hit is wider than the screen.
  show_column(hit_.last_column);
  show_column(first);
  return true;
}

}  // namespace print::viewer

namespace print::viewer {

// Rows count from 1 with the frozen ones first: with 2 frozen rows, row 5 is lines_[2]. Rows
// without a line give null. The pointer goes into the view's own lists, so use it before the view
// moves.
const LineRecord* TextView::line_at(int row) const {
  if (row >= 1 && row <= static_cast<int>(frozen_.size())) return &frozen_[static_cast<std::size_t>(row - 1)];
  const int i = row - frozen_rows_ - 1;
  if (row <= frozen_rows_ || i >= static_cast<int>(lines_.size())) return nullptr;
  return &lines_[static_cast<std::size_t>(i)];
}

void TextView::release_freeze() {
  if (frozen_rows_ == 0 && frozen_columns_ == 0) return;
  // The frozen rows come back above the scrolling part.
  std::vector<LineRecord> above = std::move(frozen_);
  if (first_line_ != limit_line_ && !lines_.empty()) {
    above = reader_.backward(lines_.front().offset, frozen_rows_);
  }
  first_line_ -= static_cast<std::int64_t>(above.size());
  cursor_row_ += static_cast<int>(above.size());
  above.insert(above.end(), lines_.begin(), lines_.end());
  lines_ = std::move(above);
  rows_ += frozen_rows_;
  columns_ += frozen_columns_;
  first_column_ = std::max(1, first_column_ - frozen_columns_);
  cursor_column_ += frozen_columns_;
  frozen_.clear();
  frozen_rows_ = frozen_columns_ = 0;
  frozen_first_column_ = 1;
  limit_offset_ = 0;
  limit_line_ = 1;
  limit_column_ = 1;
}

bool TextView::toggle_freeze() {
  if (frozen_rows_ > 0 || frozen_columns_ > 0) {
    release_freeze();
    return true;
  }
  if (empty() || reader_.fit()) return false;
  const int row = cursor_row_, column = cursor_column_;
  // At row 1, column 1 there is nothing to freeze. The other tests leave at least 3 rows and 3
  // columns to scroll: with 25 rows, row 23 is the last allowed and freezes 22.
  if ((row == 1 && column == 1) || row >= rows_ - 1 || column >= columns_ - 1) return false;
  frozen_rows_ = row - 1;
  frozen_columns_ = column - 1;
  frozen_.assign(lines_.begin(), lines_.begin() + frozen_rows_);
  lines_.erase(lines_.begin(), lines_.begin() + frozen_rows_);
  first_line_ += frozen_rows_;
  rows_ -= frozen_rows_;
  cursor_row_ = 1;
  frozen_first_column_ = first_column_;
  first_column_ += frozen_columns_;
  columns_ -= frozen_columns_;
  cursor_column_ = 1;
  limit_offset_ = lines_.front().offset;
  limit_line_ = first_line_;
  limit_column_ = first_column_;
  return true;
}

}  // namespace print::viewer
