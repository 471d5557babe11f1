// The values of a statement ("rndb"): the values window and its row
// screens (values.cc), and the period data of a cell that stored
// expressions ask for (values_period.cc).
//
//   OP_RNDB(operation)   entry for the current statement of "sitb": opens
//       "rndb", "sitb" and "drdb" (a failure returns at once), runs the
//       login test, then "V" view, "E" edit, "D" delete the current row;
//       anything else opens the values window. True.
//   RNDB_ALL()           the values window: a menu bar titled code + "-" +
//       name over a browse of the statement's rows in one of three layouts
//       ("C" value columns, "T" titles, "A" XML attribute and title).
//   RNDB_VIEW, RNDB_EDIT(mode), RNDB_DELETE   the row screens; mode "C"
//       edits the row and the following ones in a cycle. True.
//   HLPC(column, title position)   F1 on a value: the chart of accounts of
//       the column's period. True.
//   RNDB_PERIOADA(reference, ...)  the period of a cell, below.
//
// The row screens work on the current record of "rndb" and expect the
// three tables open (OP_RNDB opens them); saves go through
// statements::save_record("rndb", ...) with the statement as parent.
#pragma once

#include <string>
#include <string_view>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace statements::screens {

bool OP_RNDB(const xb::Value& operation);
bool RNDB_ALL();
bool RNDB_VIEW();
bool RNDB_EDIT(std::string_view mode);
bool RNDB_DELETE();
bool HLPC(int column, int title_position);

// The period data of a cell, the reference being the statement code (4),
// the row code (4) and the column number (2 digits). Fails, with the error
// text and nothing else set, when the reference is not a text of exactly
// 10 characters ("Parametru eronat scod !"), when its statement is not of
// the chosen group (GRUPACURENTA; none chosen fails every reference), when
// no title row governs the row, or when the group has no period of the
// column's name. Loads the layout cache of the statement when needed;
// opens what it needs of "grsd", "grsi" and "drdb" and puts it back. Shows
// no message.
struct CellPeriod {
  bool ok = false;
  std::string name;  // the period's name, without trailing blanks
  xb::Value start;   // dates of the group's initialisation
  xb::Value end;
  std::string directory;
  std::string error;
};
CellPeriod RNDB_PERIOADA(const xb::Value& reference);

void register_value_functions(xb::Registry& r);

}  // namespace statements::screens
