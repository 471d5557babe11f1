// Small validators for post-validation blocks, acting on the active GET:
// each answers whether the value is acceptable and, when not, sets the
// field's error text, which the form shows.
//
// H_VALDATE(date)       a valid, non-empty date (default: the field's value;
//                       a date typed that is not one fails too)
//                       else "Data eronata !  ESC - abandon"
// H_VALRANGE(min, max)  min <= the field's value <= max, else
//                       "Eroare interval: <min> - <max>,  ESC - abandon"
//                       with each bound as STR writes it, left-trimmed
// H_VALNAME(value)      the value (default: the field's) is not empty, else
//                       "Lipseste denumirea !  ESC - abandon"
// H_VALID(cond, text)   the condition; when false the error text is `text`
//
// Without an active GET they never fail hard and set no text: H_VALDATE and
// H_VALNAME test their argument (none: false), H_VALRANGE answers false and
// H_VALID its condition.
#pragma once

#include <string>

#include "xbase/value.h"

namespace ui::form {

bool H_VALDATE(const xb::Value& date, bool given);
bool H_VALRANGE(const xb::Value& min, const xb::Value& max);
bool H_VALNAME(const xb::Value& value, bool given);
bool H_VALID(bool condition, const std::string& text);

}  // namespace ui::form
