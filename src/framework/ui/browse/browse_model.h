// The table browse without its window: the columns with their filter texts,
// the lines of the screen, the current record and line, the order column,
// and the moves and filter keys acting on them. Painting and the key loop
// stand apart (browse_paint.h, browse_loop.h), so the model is driven and
// checked without a screen.
//
// The lines are rebuilt from the remembered record and its line: back
// (line - 1) records of the filtered set, then forward until the screen is
// full or the set ends; only the records of the screen are read. An empty
// set leaves no line and the current line 0.
//
// Every operation answers false where the browse gives the invalid-key
// signal, and changes nothing then.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/ui/browse/filtered_set.h"
#include "xbase/table/workarea.h"
#include "xbase/value.h"

namespace ui::browse {

// One browse column (the FColumn record's contents).
struct Column {
  std::string heading;  // its length is the column's width
  xb::Value value;      // block without arguments
  std::string picture;
  std::string flags;    // "N" hidden, "L" not selectable, "C" kept as typed
  xb::Value predicate;  // {|value, text| ...} or NIL
  std::string text;     // the filter text
  std::optional<int> order;  // index order seeking this column's text
  xb::Value f1;
  xb::Value seek{};  // {|text| ...}: the text as the order's keys hold it; NIL as typed

  bool hidden() const { return flags.find('N') != std::string::npos; }
  bool selectable() const { return !hidden() && flags.find('L') == std::string::npos; }
  bool keeps_case() const { return flags.find('C') != std::string::npos; }
  bool has_filter() const { return !predicate.is_nil(); }
};

class BrowseModel {
 public:
  BrowseModel(xb::table::WorkArea& area, std::vector<Column> columns, int visible_lines, int current_column = 1);

  xb::table::WorkArea& area() { return area_; }
  const std::vector<Column>& columns() const { return columns_; }
  int visible_lines() const { return visible_; }
  // Record numbers of the painted lines, top first (fewer than the visible
  // lines at the end of the set).
  const std::vector<std::uint32_t>& lines() const { return lines_; }
  // What each line shows, taken while its record was read for the set:
  // the deleted mark and each column's value through its picture. The
  // painter uses it, so a repaint reads no record twice.
  struct Shown {
    bool deleted = false;
    std::vector<std::string> texts;  // one per column, hidden ones included
  };
  const std::vector<Shown>& shown() const { return shown_; }
  int current_line() const { return line_; }
  std::uint32_t current_record() const { return recno_; }
  // 1-based; 0 when no column is selectable.
  int current_column() const { return column_; }
  // 1-based column; 0 natural order; -1 none.
  int order_column() const { return order_column_; }
  bool filter_row() const { return filter_row_; }

  // Puts the remembered record and line (a run taking up where the last
  // one ended); refresh() then rebuilds the lines around them.
  void place(std::uint32_t recno, int line) {
    recno_ = recno;
    line_ = line;
  }

  // The set as the filters stand now (with the poll hook, when set).
  FilteredSet filtered_set();
  // A hook called before each record the set tests (the browse loop polls
  // the keyboard there and may break a rebuild off by throwing).
  void set_poll(std::function<void()> poll) { poll_ = std::move(poll); }
  const std::function<void()>& poll() const { return poll_; }

  // Rebuilds the lines: jump -1 to the first record of the set, +1 to the
  // last (on line visible - 1), 0 from the remembered record. A rebuild
  // broken off (the poll hook threw) keeps its jump pending: the next
  // rebuild or move completes it first.
  void refresh(int jump = 0);
  // Completes a jump whose rebuild was broken off, without polling: an exit
  // key's action then sees the record the filters lead to.
  void settle();
  // Up, Down, PgUp, PgDn, Home, End. The one step of Up and Down is never
  // broken off by a key typed after it (that key acts on the record it
  // reaches); only the rebuild of the lines polls.
  bool up();
  bool down();
  bool page_up();
  bool page_down();
  void home() { refresh(-1); }
  void end() { refresh(1); }

  // Filter keys on the current column. `type` with `rebuild` false only
  // appends (characters typed ahead are taken in one go, then refresh(-1)).
  // A key refused (the text full, say) still completes a jump whose
  // rebuild was broken off, so the lines and the current record agree with
  // the filters.
  bool type(int key, bool rebuild = true);
  // Whether the current column's filter text has reached its limit, as last
  // measured (asked while the lines are rebuilt, it moves no record).
  bool filter_full() const;
  bool backspace();
  bool clear_filter();
  // Ctrl Right / Ctrl Left: the next or previous selectable column.
  bool next_column(int n);
  // The mouse on a column's filter cell: column k (from 1) becomes the
  // current one when it is selectable; false otherwise.
  bool select_column(int k);

 private:
  void choose_order_column_at_start();
  void rechoose_order_column();
  void apply_order();
  int first_ordered_with_text() const;
  std::size_t text_limit();

  xb::table::WorkArea& area_;
  std::vector<Column> columns_;
  int visible_;
  bool filter_row_ = false;
  int column_ = 0;
  int order_column_ = -1;
  int line_ = 1;
  std::uint32_t recno_ = 0;
  void add_line();
  // A jump whose rebuild was broken off is completed before a move.
  void complete_jump() {
    if (pending_jump_ != 0) refresh(0);
  }

  std::vector<std::uint32_t> lines_;
  std::vector<Shown> shown_;
  std::function<void()> poll_;
  int pending_jump_ = 0;  // the jump of a rebuild that has not ended
  std::size_t last_limit_ = 0;  // the current column's text limit, as last measured (0 unknown)
};

}  // namespace ui::browse
