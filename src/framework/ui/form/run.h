// What one run of the form loop (H_READ) keeps while it goes from field to
// field; shared by the loop, the key loop, leaving a field and the help.
#pragma once

#include <optional>
#include <string>

#include "framework/ui/form/cargo.h"
#include "framework/ui/records.h"
#include "xbase/term/screen.h"

namespace ui::form {

struct FormRun {
  Window w;
  Value items;
  xb::ScreenImage help_row;  // the bottom row as the form found it
  bool read_exit = false;    // READEXIT for this run
  Key ending;                // the key whose action gives the result
  bool escaped = false;      // abandoned by Esc (or its button): Esc's result
  int last_key = 0;
  bool forward = true;             // the direction of the last move
  bool help_back = false;          // the help row was put back since the last message
  bool changed_in_visit = false;   // the field being edited changed since it got the focus
  std::optional<int> click_col;    // the screen column a click chose in the next field

  explicit FormRun(const Window& window);
};

// The help row put back, once after each message: the field's help text when no mouse is usable and
// the field has one, else the bottom row as the form found it.
void restore_help_row(FormRun& run, xb::Get& get);
// The field's error text as an error message (`wait` as H_MESERR takes
// it), or the error signal when it has none.
void show_error(FormRun& run, xb::Get& get, std::optional<double> wait);

// Where the key loop leaves a field for: forward to the next field, past
// the last with READEXIT the end (0), else the last editable field; and
// backward likewise.
int forward_target(const FormRun& run, int from);
int backward_target(const FormRun& run, int from);

// Leaving field `index` with a planned next field (an index, or 0 to end):
// validation and dependent refresh. True when the field is left; false
// when the cursor stays in it.
bool leave_field(FormRun& run, int index, xb::Get& get, int plan);

// Refreshes the dependants of a changed field; false when one of them
// failed its validation (its error text is then the changed field's).
bool refresh_dependants(xb::Get& changed);

// The key loop of field `index`; returns the index of the field to go to
// next (0: the form ends).
int edit_field(FormRun& run, int index);

// The cursor shape of the insert mode (insert 2, overwrite 1).
void set_insert_cursor();

}  // namespace ui::form
