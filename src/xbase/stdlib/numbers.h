// Numbers as the classic runtime shows and rounds them. Other modules format
// numbers only through these.
#pragma once

#include <string>

#include "xbase/value.h"

namespace xb {

// The decimals a number is shown with: its own, or for free decimals 0 when
// whole and SET DECIMALS otherwise.
int shown_decimals(const Number& n);

// STR(n, width, decimals): right-aligned in `width` (asterisks when the
// number does not fit); width < 0 and decimals < 0 take the number's own
// display attributes (10 integer digits plus the decimals when not fixed).
std::string str_number(const Number& n, int width = -1, int decimals = -1);

// ROUND: decimal-correct, half away from zero (ROUND(1.005,2) is 1.01).
// The result carries `decimals` decimals (0 when negative).
Value round_number(double value, int decimals);
double round_half_away(double value, int decimals);

// The text of a number in its trimmed STR form ("12", "1.50", "-3").
std::string number_text(const Number& n);

// True when the text is a plain decimal number: optional blanks, an optional
// sign, digits with an optional decimal point (at least one digit), optional
// blanks. Never evaluates anything.
bool is_numeric_text(std::string_view text);

// VAL(text): the leading number of the text; 0 when there is none.
Value val(std::string_view text);

}  // namespace xb
