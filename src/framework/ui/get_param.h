// The one-field prompt dialog (H_GETPARAM): a small form that edits one
// value and hands it back.
//
// The value is edited in a PRIVATE sParam (a value that is not text,
// number, date or logical becomes 20 blanks, and the text edited is handed
// back). The dialog is a form of type "O" in palette "GET", 5 rows high (7
// with a title), 50 columns wide (with a picture: as wide as the value
// through it), with a label "<label>:" (at most 20 characters) before the
// field; at the given top and left, else centred. The valid expression
// (default ".T.") validates the field when it is left; the help expression,
// when given, is the field's F1 help. A title or label that is not text, or
// an expression that is not text or does not compile, ends the program
// (code 1) with its message.
#pragma once

#include "xbase/value.h"

namespace ui {

// Returns true when the form was accepted; `value` receives sParam. A
// `width` above 0 is the dialog's width instead of the rule above (a caller
// with a rule of its own); without a label the field is then centred.
bool H_GETPARAM(xb::Value& value, const xb::Value& title, const xb::Value& label, const xb::Value& help,
                const xb::Value& valid, const xb::Value& picture, const xb::Value& top, const xb::Value& left,
                int width = 0);

}  // namespace ui
