// Numbers the accounting way: directed roundings, division that tolerates a
// zero divisor, the distribution of a total over weights, numbers and
// amounts in Romanian words, Romanian separators ("1.234,56"), zero-padded
// numbers and the next document number. Stored formulas call these by name.
//
// Roundings compare decimal values, not binary ones: 0.1 + 0.2 rounded away
// from zero at 2 decimals is 0.30, not 0.31.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

// DROUND: toward zero at n decimals; UROUND: away from zero.
double DROUND(double x, int decimals);
double UROUND(double x, int decimals);
// TROUND: 0 < x < 1 gives 1, -1 < x < 0 gives -1, else rounded.
double TROUND(double x);
// OROUND: the rounded integer, at least 1, when x at 4 decimals is
// positive; else 0.
double OROUND(double x);
// H_DIV: a / b; with decimals, b is rounded first and so is the quotient;
// 0 for a zero divisor.
double H_DIV(double a, double b, std::optional<int> decimals = std::nullopt);
// H_REPARTN: each weight times the factor, rounded; with a total, what is
// left over goes to the largest item (the first of equals).
std::vector<double> H_REPARTN(std::optional<double> total, const std::vector<double>& weights, double factor,
                              int decimals);

// H_NRLITERE: an integer in words, written together ("douazecisiunu").
// Gender "F" feminine, "N" neuter, anything else masculine. A wrap width of
// 35 or more pads with "-" to the next multiple of the width before a
// group that would not fit on the line. More than 12 digits give stars, with
// no sign. A negative number reads "minus " + its words; zero is never
// signed. A text is blank (zero) or a plain decimal number (blanks, an
// optional "-", digits, an optional "." and digits), its fraction dropped;
// any other text ends the program ("parametru h_NrLitere").
std::string H_NRLITERE(const xb::Value& number, int width = 0, std::string_view gender = {});
// H_MONLITERE: an amount in words with its currency (default "lei" and
// "bani", also for a blank currency): "Douasprezece lei 50 bani". The
// amount is rounded to cents first (a text in decimal, never through VAL);
// below zero it reads "Minus ...", the prefix counting on the first wrapped
// line; more than 12 whole digits read "*** lei". H_LEILITERE: in lei.
std::string H_MONLITERE(const xb::Value& amount, const xb::Value& currency = {}, int width = 0);
std::string H_LEILITERE(const xb::Value& amount, int width = 0);

// H_TRANSFORM: TRANSFORM with thousands shown by "." and decimals by ",".
std::string H_TRANSFORM(const xb::Value& v, std::string_view picture);
// STR0: STR with the leading blanks as zeros ("-0005" for a negative).
std::string STR0(double n, int width = 15, int decimals = 0);
// H_INCNRDOC: the next document number: the last run of digits (before any
// trailing non-digits) plus one, in the same width (999 gives 000).
std::string H_INCNRDOC(std::string_view number);

void register_number_tool_functions(xb::Registry& r);

}  // namespace services
