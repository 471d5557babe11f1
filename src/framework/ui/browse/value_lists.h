// Value lists for a browse filter or a form field (their F1 blocks): the
// user picks one value, which is typed into the filter or field after
// Ctrl Y (which empties it).
//
//   H_HLOGIC(top, left, column, title): "D - da" / "N - nu" (shortcuts d,
//     n), titled `title`, else the column's heading + " ?", else "Selectare
//     DA sau NU"; the choice types Ctrl Y and "D" or "N". True when chosen.
//   H_HLIST(top, left, column, title, items, @index): one command per item
//     {text, value[, reserved[, shortcut]]}; Enter, a left press and a
//     double click choose. The chosen index is given back and the value
//     typed in its text form (a number as its trimmed STR, a date as DTOC,
//     a logical "T" or "F"): before a browse Ctrl Y and the value, before a
//     form Ctrl Y, the value and Enter (the field is left), before any other
//     window nothing. Refused: index 0 and false.
//   choose_from_list(top, left, title, items): H_HLIST's pull-down alone,
//     for a caller that puts the value in itself: the chosen index (from
//     1), 0 when refused; nothing is typed.
// All are pull-downs of type "O" in the "HELP" palette.
#pragma once

#include "xbase/value.h"

namespace ui::browse {

bool H_HLOGIC(const xb::Value& top, const xb::Value& left, const xb::Value& column, const xb::Value& title);
bool H_HLIST(const xb::Value& top, const xb::Value& left, const xb::Value& column, const xb::Value& title,
             const xb::Value& items, int& index);
int choose_from_list(const xb::Value& top, const xb::Value& left, const xb::Value& title, const xb::Value& items);

// The text a value list types for a value.
std::string typed_text(const xb::Value& v);

}  // namespace ui::browse
