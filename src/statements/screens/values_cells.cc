/*
 * Decides whether a cell may be entered by hand, and derives a cell's marks after an edit from
 * those it was read with.
 */
#include "statements/screens/values_cells.h"

#include "statement_tables/encodings.h"

namespace statements::screens::values {

bool cell_enterable(const CellRule& rule) {
  if (!rule.title_row || !rule.column_used || !rule.description) return false;
  return rule.primary_flag == kPrimary || rule.description_type == kResultManual;
}

CellMarks marks_after_edit(bool changed, const CellMarks& read, char description_type) {
  if (!changed) return read;
  // The rounding mark keeps its default of two blanks, so a changed "!" cell whose description is
  // not manual ends as kResultCorrect without a mark.
  CellMarks out;
  out.result_type = read.result_type == kResultManual || description_type == kResultManual ? kResultManual
                                                                                          : kResultCorrect;
  return out;
}

}  // namespace statements::screens::values
