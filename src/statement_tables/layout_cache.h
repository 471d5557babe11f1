// The layout cache B_SITSTR: the rows of one statement's row descriptions
// with their 15 cells each, loaded once and read by extraction, the values
// window and printing instead of the table.
//
// B_SITSTR (a PUBLIC variable, declared empty by the shell; declared here
// when it is not) is either empty or {statement code, rows}. Rows follow the
// key order of "drdb"; each is {CODR, TIP, 15 column entries, CODA}:
//   title row: {heading without trailing blanks, type letter, width,
//               decimals, period name as stored (20 characters)}
//   data row:  {value, result-type letter, primary/derived letter, source}
//              where value is NIL for an empty cell, the compiled block of
//              a cell in brackets (source: its text), else the formula text
//              trimmed (source NIL). A bracketed cell that does not compile
//              keeps NIL with its source: a cell error for whoever computes
//              it, never a stop of the program.
// Bracketed cells are compiled once per load.
//
// The cache belongs to this workstation. Every save or deletion of a row
// description of the cached statement here (also the rows of a statement
// copied or deleted) must empty it: forget_layout(). Readers reload it when
// it is empty or holds another statement: ensure_layout().
#pragma once

#include <string>
#include <string_view>

#include "statement_tables/encodings.h"
#include "xbase/record_view.h"
#include "xbase/value.h"

namespace statements {

// Row entry slots.
inline constexpr std::size_t kLayoutRowCode = 1;
inline constexpr std::size_t kLayoutRowType = 2;
inline constexpr std::size_t kLayoutFirstColumn = 3;  // column n is slot n + 2
inline constexpr std::size_t kLayoutRowCoda = 18;

// One row of the cache.
class LayoutRow : public xb::RecordView {
 public:
  using RecordView::RecordView;
  std::string code() const { return text(kLayoutRowCode); }  // CODR as stored
  char type() const;                                          // TIP: ' ' title, 'D' data
  bool is_title() const { return type() == ' '; }
  xb::Value column(int n) const { return slot(kLayoutFirstColumn + static_cast<std::size_t>(n) - 1); }
  std::string coda() const { return text(kLayoutRowCoda); }
};

// A title row's column entry.
class LayoutTitleColumn : public xb::RecordView {
 public:
  using RecordView::RecordView;
  std::string heading() const { return text(1); }
  char type() const { return text(2).empty() ? ' ' : text(2)[0]; }
  int width() const { return static_cast<int>(number(3)); }
  int decimals() const { return static_cast<int>(number(4)); }
  std::string period() const { return text(5); }
  bool used() const { return !heading().empty(); }
  ColumnDefinition definition() const { return {heading(), type(), width(), decimals(), period()}; }
};

// A data row's cell entry.
class LayoutCell : public xb::RecordView {
 public:
  using RecordView::RecordView;
  const xb::Value& value() const { return slot(1); }
  char result_type() const { return text(2).empty() ? ' ' : text(2)[0]; }
  char derived_flag() const { return text(3).empty() ? '0' : text(3)[0]; }
  const xb::Value& source() const { return slot(4); }
  bool empty() const { return value().is_nil() && source().is_nil(); }
  // A bracketed formula that did not compile.
  bool failed_expression() const { return value().is_nil() && source().is_string(); }
};

// READ_DRDBSTR: loads the cache for a statement from "drdb" (which must be
// open), leaving its record and the current work area as they were. Once
// the program's screen is up (start-up has finished) a small window
// " Incarcare descrieri " shows while it loads, with "Asteptati !" on the
// help row.
void READ_DRDBSTR(std::string_view statement);

// The cache's value (B_SITSTR).
xb::Value layout_cache();
// Whether it holds the statement (codes compared padded to four).
bool layout_holds(std::string_view statement);
// Reloads the cache when it is empty or holds another statement; returns
// its rows.
xb::ArrayPtr ensure_layout(std::string_view statement);
// The rows of the cache (an empty list when it is empty).
xb::ArrayPtr layout_rows();

// Empties the cache when it holds the statement.
void forget_layout(std::string_view statement);
// Empties it whatever it holds.
void forget_layout();

// The position (1-based) in `rows` of the title row that governs the row
// code: the last title row met before the first row whose code is greater
// (compared padded to four); 0 when none.
int governing_title_row(const xb::Array& rows, std::string_view row);

// How many bracketed cells this runtime compiled while loading layouts.
long layout_compilations();

}  // namespace statements
