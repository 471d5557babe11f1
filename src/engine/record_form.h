// The record screen of an engine file (screen n of TFL kind "3"): a form
// built from the descriptors of the current file, and reading it.
//
// build_form: the fields that are open and marked at position n of their FG
// marks, in descriptor order, one per row (form_layout.h; TIPL "m" the wide
// layout): the label (the field's screen label) at the column, ":" 20
// columns further and the input 22 further; fields past the second column
// are not shown (their variables keep their values). The form runs from
// row 1 to the row above the screen's memo window (the last row less the
// memo's LGZ less 1), without a memo to the second-last row. Statuses by
// X_OPER: view and delete skip every field, edit skips the key fields, add
// asks for all; a field marked "X" is shown only. Each input edits the
// field's variable with the field's input picture; leaving it recalculates
// the record (in an add from the next field on, otherwise every field not
// entered), shows the form's values again and runs the checks: a rubric
// term must exist ("Termen INEXISTENT !", not for a list of terms wider
// than one term), combined with the field's own validation as its
// descriptor says (".AND.~" own and field's, ".OR.~" own or field's,
// "~.AND." field's and own, "~.OR." field's or own, short-circuit in that
// order). F1: the rubric's terms, the lookup of a referred table, dates
// the calendar of the form, other texts ("T") the special characters,
// formula texts ("F") the formula help (HLP_FORMULE) with the letters of
// formula_help_letters. The screen's memo field (the first one, at most
// one) runs beside the form in its own window (record_memo.h).
//
// read_form (X_READ): runs the form; Esc gives false. Accepted, the record
// is checked (check_accepted_record): recalculated once (so a form
// accepted without visiting a field saves fresh computed values) and its
// messages shown one by one: errors ("**", "***") with H_MESERR, after
// which the form runs again (Esc on the message abandons it); warnings
// ("*") with H_MESWAR. True when none is an error.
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
// The formula help's source letters for a formula text field: "ctfap",
// with table n8's list ("n") first for the ids of the files N8 and T6.
std::string formula_help_letters(const std::string& id);
enum class RecordCheck { Passed, Again, Abandoned };
RecordCheck check_accepted_record();

}  // namespace engine
