// The record screen of an engine file (screen n of TFL kind "3"): a form
// built from the descriptors of the current file, and reading it.
//
// build_form: the fields that are open and marked at position n of their FG
// marks, in descriptor order, one per row: the label (the field's screen
// label) at the column, ":" 20 columns further and the input 22 further;
// the first column from the form's left, the second from half the screen;
// fields past the second column are not shown (their variables keep their
// values). Statuses by X_OPER: view and delete skip every field, edit skips
// the key fields, add asks for all; a field marked "X" is shown only. Each
// input edits the field's variable with the field's input picture; leaving
// it recalculates the record (in an add from the next field on, otherwise
// every field not entered), shows the form's values again and runs the
// checks: a rubric term must exist ("Termen INEXISTENT !", not for a list
// of terms wider than one term), combined with the field's own validation
// as its descriptor says (".AND.~" own and field's, ".OR.~" own or field's,
// "~.AND." field's and own, "~.OR." field's or own, short-circuit in that
// order). F1: the rubric's terms, dates the calendar of the form.
// The screen's memo field (the first one, at most one) is shown under the
// form, its text as lines (view and delete), or edited in a memo window
// after the form is accepted (edit and add) unless it is marked "X".
//
// read_form (X_READ): runs the form; Esc gives false. Accepted, the record
// is recalculated once (so a form accepted without visiting a field saves
// fresh computed values) and its messages are shown one by one: errors
// ("**", "***") with H_MESERR, after which the form runs again (Esc on the
// message gives false); warnings ("*") with H_MESWAR. True when none is an
// error.
#pragma once

#include <string>

#include "engine/tfl_rows.h"
#include "xbase/value.h"

namespace engine {

struct RecordForm {
  xb::Value window;
  int memo = 0;  // descriptor number of the screen's memo field, 0 = none
  int memo_rows = 0;
  std::string memo_label;
  bool memo_shown_only = false;
};

// The form of screen `row` with `title` for the operation in X_OPER.
RecordForm build_form(const TflRow& row, const std::string& title);
bool read_form(const RecordForm& form);
// The memo of the form edited in its window after the form (edit, add):
// false when the user left it with Esc.
bool edit_memo(const RecordForm& form);

}  // namespace engine
