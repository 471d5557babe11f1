// Typing a text into the field being edited (Ctrl V with the clipboard
// text; the calculator hands its result the same way): the text up to its
// first CR or LF, other control characters dropped, at most as long as the
// field's buffer, put into the keyboard buffer as keys.
//
// Into a numeric field a number goes without blanks and without grouping
// separators: when both "," and "." occur the last one is the decimal mark
// and the other kind is dropped, and a mark that occurs twice groups digits
// and is dropped ("1.234,56" and "1,234.56" both type "1234" and the
// decimals; "12,5" stays, the field takes "," as the decimal point).
#pragma once

#include <string>
#include <string_view>

#include "xbase/term/get.h"

namespace ui::form {

// The keys a text types into a field of that type ('N' numeric).
std::string paste_keys(std::string_view text, char field_type, std::size_t max_length);

// Puts the text's keys into the keyboard buffer for the field.
void type_into_field(const xb::Get& get, std::string_view text);

// Ctrl V: the clipboard text into the field when it is not empty and the
// field is text or date, or numeric and the text begins with a digit; else
// the invalid-key signal.
void paste_clipboard(const xb::Get& get);

}  // namespace ui::form
