// What the text viewer shows, without a screen: the records of one screen
// of a file, the line number of the first, the cursor, the first text
// column shown and the last search hit, moved by the viewer's keys.
//
// Only the lines of the screen are held (plus a chunk of 50 while jumping
// to a far line, to the end or while searching); every move reads the file
// again through the line reader.
//
// Without fit mode the rows above and the columns left of the cursor can be
// frozen: they stay while the rest scrolls, and the scrolling part cannot
// go above or left of where it was when they were frozen (the view's
// top-left limit). The cursor stays in the scrolling part.
//
// Line numbers count records (in fit mode a part of a long line is a line);
// 0 is an empty file. A move that is not possible answers false and changes
// nothing: the window beeps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "print/viewer/line_reader.h"

namespace print::viewer {

inline constexpr int kJumpChunk = 50;

struct SearchHit {
  std::int64_t line = 0;  // 0: none
  int first_column = 0;
  int last_column = 0;
};

class TextView {
 public:
  // A view of `rows` x `columns` over the reader's file. The cursor and the
  // first column are 1-based; nothing is read until show_line() or reload().
  TextView(LineReader& reader, int rows, int columns);

  // Shows line k (beyond the end: the beginning) on the cursor row, the
  // text column at the cursor column (above 2048 counts as 1).
  void show_line(std::int64_t k, int cursor_row, int cursor_column, int text_column);
  // Reads the first screen again (the file changed), cursor at the top left.
  void reload();
  // Forgets every line: the file is gone.
  void clear();

  bool up();          // scroll a line; at the start the cursor moves
  bool down();        // scroll a line; at the end the cursor moves
  bool cursor_up();   // the cursor a line, scrolling at the edge
  bool cursor_down();
  bool left();        // scroll a column
  bool right();
  bool cursor_left();  // the cursor a column, scrolling at the edge
  bool cursor_right();
  bool home();        // cursor to the first column
  bool end();         // cursor just after the last character of its line
  bool page_up();     // the first line becomes the last
  bool page_down();   // the last line becomes the first
  bool top();         // start of the text
  bool bottom();      // end of the text, through chunks of 50
  // Searches the text (upper-cased, right-trimmed; case ignored) after the
  // cursor, then in the following lines. False: not found (or empty text).
  bool search(const std::string& text);
  // Ctrl Home: freezes the rows above and the columns left of the cursor, or
  // releases a freeze. Refused at the top-left corner and in the last two
  // rows or columns.
  bool toggle_freeze();

  // The record shown on a screen row (from 1), frozen or not; none below
  // the text.
  const LineRecord* line_at(int row) const;
  int frozen_rows() const { return frozen_rows_; }
  int frozen_columns() const { return frozen_columns_; }
  // The text column shown in the first frozen column.
  int frozen_first_column() const { return frozen_first_column_; }

  const std::vector<LineRecord>& lines() const { return lines_; }
  std::int64_t first_line() const { return first_line_; }
  // The scrolling part: its records, the number of the first, its first
  // text column.
  std::int64_t cursor_line() const { return empty() ? 0 : first_line_ + cursor_row_ - 1; }
  int cursor_row() const { return frozen_rows_ + cursor_row_; }
  int cursor_column() const { return frozen_columns_ + cursor_column_; }
  int first_column() const { return first_column_; }
  int text_column() const { return first_column_ + cursor_column_ - 1; }
  const SearchHit& hit() const { return hit_; }
  void clear_hit() { hit_ = {}; }
  bool empty() const { return lines_.empty(); }
  int rows() const { return rows_ + frozen_rows_; }
  int columns() const { return columns_ + frozen_columns_; }

 private:
  // The screen starting at the record at `offset`, numbered `number`.
  void fill_from(std::int64_t offset, std::int64_t number);
  // Walks chunks of 50 from the screen's first line up to line k (or the
  // last line when k is 0 or beyond the end); sets its record and number.
  bool walk_to(std::int64_t k, LineRecord& found, std::int64_t& number);
  // Places the record numbered `number` on `row`, reading backwards for the
  // lines above it and forwards for the rest of the screen.
  void place(const LineRecord& record, std::int64_t number, int row);
  void show_column(int column);
  bool step_forward();   // one more line at the bottom
  bool step_backward();  // one more line at the top

  void release_freeze();

  LineReader& reader_;
  int rows_;     // of the scrolling part
  int columns_;  // of the scrolling part
  int frozen_rows_ = 0;
  int frozen_columns_ = 0;
  int frozen_first_column_ = 1;
  std::vector<LineRecord> frozen_;
  // The top-left limit: the first record, its number and the first column
  // of the scrolling part when the freeze was set.
  std::int64_t limit_offset_ = 0;
  std::int64_t limit_line_ = 1;
  int limit_column_ = 1;
  std::vector<LineRecord> lines_;
  std::int64_t first_line_ = 0;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  int first_column_ = 1;
  SearchHit hit_;
};

}  // namespace print::viewer
