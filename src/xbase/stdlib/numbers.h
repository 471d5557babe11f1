// Numbers as the classic runtime shows and rounds them. Other modules format
// numbers only through these.
//
// Rounding is decimal: a double is first written in its shortest decimal form
// (the digits that read back as the same double), and that text is rounded
// half away from zero. So 1.005 rounds to 1.01 and 0.1+0.2 to 0.30, as a
// person reading the numbers expects, and no binary residue shows.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace xb {

// The decimals a number is shown with: SET DECIMALS under SET FIXED, else its
// own, or for free decimals 0 when whole and SET DECIMALS otherwise.
int shown_decimals(const Number& n);

// STR(n, width, decimals): right-aligned in `width` (asterisks when the
// number does not fit); width < 0 and decimals < 0 take the number's own
// display attributes (10 integer digits plus the decimals when not fixed, 20
// for numbers of 1e10 or more). A width given without decimals means 0
// decimals.
std::string str_number(const Number& n, int width = -1, int decimals = -1);

// ROUND: decimal-correct, half away from zero (ROUND(1.005,2) is 1.01).
// The result carries `decimals` decimals (0 when negative).
Value round_number(double value, int decimals);
double round_half_away(double value, int decimals);
// True when `value` already is a number of `decimals` decimals: it lies
// within a few binary steps of that number, the steps of the number itself
// or of amounts below 1e12 (whose sums carry them), and within a fiftieth
// of the unit. So 0.1+0.2 is 0.30 at 2 decimals, and so is any sum or
// difference of two cent amounts below 1e12. Directed roundings ask this
// before they move a result by one unit.
bool is_decimal_number(double value, int decimals);

// The digits of |value| rounded to `decimals` decimals ("1234.50", "0.30",
// "12"), without sign or padding; `negative` tells whether a minus belongs
// before them (never for a result that rounds to zero). Empty for infinities
// and NaN. `decimals` is clamped to 0..99.
std::string decimal_text(double value, int decimals, bool& negative);
// decimal_text's short way, for a value that is exactly k / 10^decimals for
// an integer k of at most 14 digits (as a table's numbers read back): true
// with the same text and sign; false (nothing set) for any other value.
bool exact_decimal_text(double value, int decimals, std::string& out, bool& negative);

// The text of a number in its trimmed STR form ("12", "1.50", "-3").
std::string number_text(const Number& n);

// True when the text is a plain decimal number: optional blanks, an optional
// sign, digits with an optional decimal point (at least one digit), optional
// blanks. Never evaluates anything.
bool is_numeric_text(std::string_view text);

// VAL(text): the leading number of the text (after blanks, an optional sign,
// digits and a decimal part); 0 when there is none. The result carries as
// many decimals as the text had digits after the point, and is shown as
// wide as its sign and integer digits were in the text (at least 3) plus
// its point and decimals.
Value val(std::string_view text);

// A whole number as the classic runtime returns it from YEAR() (5), MONTH()
// and DAY() (3) or RECNO() (7): shown `width` wide, wider only when its
// digits need more.
Value sized_whole(double value, int width);

}  // namespace xb
