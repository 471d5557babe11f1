// The rules of a values cell on the row screen: which cells may be entered
// by hand, and what a hand change does to a cell's result type and rounding
// mark.
//
// A cell may be entered when a title row governs its row and defines the
// column (non-empty heading), the row has a data-row description, and the
// description makes the cell primary or gives it the result type "M".
//
// Only a changed value touches the marks: a primary cell takes " " and a
// blank rounding mark (also after "!" or "?"); a cell that was "M", or whose
// description has "M", stays "M" with a blank mark. A value left as it was
// read keeps its result type and mark, so an uncertain ("!") or failed
// ("?") figure is never passed off as correct by a form merely walked
// through.
#pragma once

#include <string>

namespace statements::screens::values {

struct CellRule {
  bool title_row = false;      // a title row governs the row
  bool column_used = false;    // it defines the column
  bool description = false;    // the row has a data-row description
  char primary_flag = '0';     // the description's PRIM letter: '0' primary
  char description_type = ' '; // the description's TR letter
};

bool cell_enterable(const CellRule& rule);

struct CellMarks {
  char result_type = ' ';
  std::string rounding = "  ";
};

CellMarks marks_after_edit(bool changed, const CellMarks& read, char description_type);

}  // namespace statements::screens::values
