// Decimal numbers held exactly, digit by digit, for the rounding of a
// statement cell: the exact product of a value and the unit factor, that
// product rounded to the picture's decimals, and the comparison of the
// number shown with the exact one. No binary arithmetic and no tolerance
// take part: 1416785121.08 x 0.001 is 1416785.12108, shown 1416785.12,
// which is smaller.
//
// A double stands for the decimal of its first 15 significant digits: the
// digits a double holds faithfully, and more than any amount of a table
// field has (999999999999.99 has 14). What lies past them is left over from
// binary arithmetic, as in 0.1 + 0.2, and is no part of the number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace formula::extraction {

struct ExactDecimal {
  bool negative = false;
  std::string digits;  // without leading or trailing zeros; empty for zero
  int exponent = 0;    // the value is digits x 10^exponent
};

// The decimal of a finite double (15 significant digits); nothing for
// infinities and NaN.
std::optional<ExactDecimal> exact_of(double value);

// A plain decimal text: blanks, an optional sign, digits with an optional
// decimal point, blanks. Nothing for anything else.
std::optional<ExactDecimal> parse_decimal(std::string_view text);

ExactDecimal times(const ExactDecimal& a, const ExactDecimal& b);

// Rounded to `decimals` decimals (0 or more), half away from zero.
ExactDecimal rounded(const ExactDecimal& d, int decimals);

// -1, 0 or 1 as a is smaller than, equal to or greater than b.
int compare(const ExactDecimal& a, const ExactDecimal& b);

// The double nearest to the decimal.
double to_double(const ExactDecimal& d);

}  // namespace formula::extraction
