// Help in a form: the field help (F1) and the form's help index (Shift F1).
//
// F1 runs the active field's F1 block (its value help) after assigning the
// buffer, with the window's last key set to F1. A numeric field without one
// opens the calculator (H_CALCULATOR, called by name); anything else, or no
// calculator, gives the invalid-key signal.
//
// The help index shows the exit keys, the keys that move between the fields
// (when the form has more than one), the keys that edit a field and the
// function keys, remembering the page last shown.
#pragma once

#include "framework/ui/records.h"

namespace ui::form {

void field_help(const Value& window);
void form_help(const Value& window);

}  // namespace ui::form
