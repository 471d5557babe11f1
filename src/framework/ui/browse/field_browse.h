// A ready-made browse over the fields of the current work area, with a line
// editor (H_FBROWSE(type, top, left, bottom, -, title, palette, columns);
// H_DBFBROWSE(top, left, bottom, columns) is H_FBROWSE with type "-O" and
// palette "*").
//
// Contract:
//   - No table in the current work area: the error message "h_FBrose -Nu
//     este deschis nici un fisier in zona de lucru curenta !" and false.
//   - `columns` NIL: every field, viewed. Otherwise each element is a field
//     name (viewed, headed by its name) or {name[, heading[, mode]]}, mode
//     "V" viewed (default), "E" or "M" editable. Any other shape, or a name
//     the table does not have: "h_FBrose() - eroare de structura in
//     parametrul aColumns !" and false.
//   - With an editable column the whole table is locked first (H_FILLOCK;
//     a lock given up gives false) and Enter or a double click edits the
//     current line (nothing on an empty set): a frameless form over the
//     line, one field per column at the column's place, the viewed ones
//     skipped. Accepted, the editable values are written into the record;
//     when a value changed and the table has a numeric NB_UPD, the counter
//     goes up by one (999 -> 0) in the same write, so another station's
//     record screen that read the record earlier refuses its save.
//   - A memo column shows the memo's first line and is never edited.
//   - Each heading is centred to the larger of the field's width and the
//     heading's length. The browse runs as a pop-up over the area (state
//     {alias in lower case, 1, 1, NIL}); the result is true.
//   - At the end H_UNLOCK releases every lock of the area, the caller's
//     own included, on every way out.
#pragma once

#include "xbase/registry.h"
#include "xbase/value.h"

namespace ui::browse {

bool H_FBROWSE(const xb::Value& type, const xb::Value& top, const xb::Value& left, const xb::Value& bottom,
               const xb::Value& title, const xb::Value& palette, const xb::Value& columns);

void register_field_browse_functions(xb::Registry& r);

}  // namespace ui::browse
