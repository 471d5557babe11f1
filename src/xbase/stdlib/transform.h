// TRANSFORM: a value shown through a picture ("@E 999,999.99", "@!", ...).
//
// A picture is an optional function part ("@" followed by letters up to a
// blank; letters in either case) and a template. Functions:
//   !  upper case          R  template literals inserted (texts)
//   Z  zero as blanks      E  European: point and comma swapped (dates dd/mm/yy)
//   B  left-justified      (  negatives in parentheses, "(" in the first place
//   )  negatives in parentheses, "(" right before the digits
//   X  " DB" after negatives, C  " CR" after positives
//   D  date in the SET DATE format
//   S<n>  the result cut to n characters
// Others (the "@x" the program puts on its input fields, "@L", "@K"...) are
// accepted and change nothing here.
// Template characters: for texts A N X 9 # L Y take the next character, !
// takes it upper-cased, anything else is a literal that replaces the
// character at its place (or is inserted with @R); the result is as long as
// the template. For numbers 9 # * $ are digit places (* and $ also fill the
// leading blanks), the first . is the decimal point, a , shows only between
// digits, anything else is a literal; a number that does not fit shows
// asterisks in the digit and comma places. For logicals a template starting
// with Y gives Y/N, any other T/F.
// Without a picture a value shows as the console shows it: numbers as STR
// with their own width and decimals, dates as DTOC, logicals "T"/"F".
// NIL and shared values (arrays, blocks...) give "".
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace xb {

std::string transform(const Value& v, std::string_view picture);

}  // namespace xb
