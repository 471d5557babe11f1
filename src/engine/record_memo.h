// The memo window of an engine record screen, run beside its form.
//
// The window spans the screen's width from the last row less the memo's
// LGZ to the second-last row, titled with the memo's label when LGZ is 8 or
// more; enlarged (F6 "F6         - Marire/micsorare fereastra", which
// shows the screen again, starting in the memo) it runs from row 1 and is
// always titled. The enlarged setting stays for the next screens.
//
// view_with_memo (view): the form shown, not entered, and the memo in view
//   mode; leaving the memo ends the view, which gives the key it ended
//   with. `walking`: PgDn and PgUp end it too (the caller pages).
// confirm_delete_with_memo (delete): the same, Enter "Enter      -
//   Terminare" on the memo asks "Stergeti ? [D/N] : "; true on D.
// read_form_with_memo (edit, add; X_READ): the form and the memo run
//   together (H_MULTIWINDOW), the form first; the memo is edited, or only
//   viewed when the screen marks it "X" (Ctrl W "Ctrl W     - Terminare cu
//   salvare" then accepts, and once the form is left with Enter the memo
//   takes no part). Accepted, the memo's text goes into its field variable
//   and the record is checked (check_accepted_record): errors run the
//   screen again. Esc gives false.
#pragma once

#include "engine/record_form.h"

namespace engine {

int view_with_memo(const RecordForm& form, bool walking);
bool confirm_delete_with_memo(const RecordForm& form);
bool read_form_with_memo(const RecordForm& form);

}  // namespace engine
