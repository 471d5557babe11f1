// The browse of one field's formulas of one kind, shown under the field's
// form (formula_pane.h) over the open "cmpf" in key order: CMPF_WFILE for
// the calculation formulas, CMPE_WFILE for the formulas of the export
// X_FISEXP. The field is CMPS_COMP; while the field editor adds (X_OPER
// "A") the browse shows nothing. It opens on the field's first formula of
// the kind.
//
//   CMPF_WFILE  rows 17 to the row above the help row: "   Conditia    "
//               (the start of TIPF), "Formula calcul" centred in the last
//               column number - 18 (the start of FCALC).
//   CMPE_WFILE  rows 8 to the row above the help row: "     Conditia     "
//               (the first 18 characters of TIPF), then one column per
//               export column with a title (CMPE_GETTITLE), at most
//               (last column number - 19) / 20 of them, each
//               (last column number - 19) / count - 1 wide, the first
//               also taking what the division leaves over; each shows the
//               start of its first-list operand. A stored text that cannot
//               be read shows its error in the row's first column. With no
//               titled column only the condition shows.
//
// Keys: Enter and Esc "Revenire", Tab and Shift Tab back to the form
// (ending the run with true), Alt V and F10 (view only). While the field
// editor edits or adds (X_OPER "E" or "A"; for CMPF_WFILE only without the
// view-only flag) also Alt M, Alt A (also on an empty browse), Alt C, Alt S
// and F10 with view, edit, add, copy and delete; Alt V, M, C and S signal
// an invalid key on an empty browse. The browse is kept in CMPF_BROWSE
// when the caller declared it.
#pragma once

#include "xbase/value.h"

namespace engine {

xb::Value CMPF_WFILE(bool view_only = false);
xb::Value CMPE_WFILE();

}  // namespace engine
