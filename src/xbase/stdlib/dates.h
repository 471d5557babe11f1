// Dates as text, following SET DATE, SET EPOCH and SET CENTURY, and the
// calendar helpers of the date routines.
//
// The SET DATE format is made of runs of d, m and y (either case) and any
// other characters, which are shown as they are: "dd/mm/yyyy", "yyyy.mm.dd".
// SET CENTURY decides the year's width whatever the format says: with it on,
// the year run shows four digits, with it off two.
#pragma once

#include <string>
#include <string_view>

#include "xbase/date.h"

namespace xb {

// The format DTOC and CTOD use: SET DATE with the year run made four or two
// long by SET CENTURY.
std::string date_format();

// DTOC: in the SET DATE format; the empty date as that format with blanks in
// place of the digits ("  /  /    "), the separators kept.
std::string dtoc(Date d);
// CTOD: the numbers of the text are read in the order the SET DATE format
// gives day, month and year (any non-digit separates them); a year of one or
// two digits takes SET EPOCH; anything that is not a real date gives the
// empty date.
Date ctod(std::string_view text);
// DTOS "yyyymmdd"; the empty date as 8 blanks.
std::string dtos(Date d);
// STOD from "yyyymmdd"; anything else gives the empty date. Call it as
// xb::stod: unqualified with a std::string it would meet std::stod (the
// string overload makes that a compile error instead of a silent double).
Date stod(std::string_view text);
inline Date stod(const std::string& text) { return stod(std::string_view(text)); }
inline Date stod(const char* text) { return stod(std::string_view(text)); }

// The date `months` months later (earlier when negative), on the same day of
// the month or on the month's last day when the month is shorter
// (31 January + 1 month = 28 or 29 February). The empty date stays empty.
Date add_months(Date d, int months);

// English month and weekday names ("January", "Sunday"); "" for the empty
// date.
std::string month_name(Date d);
std::string weekday_name(Date d);

// "hh:mm:ss" of a number of seconds since midnight (fractions dropped), and
// back: the seconds of "hh:mm:ss" (missing parts count as 0).
std::string time_text(double seconds);
double time_seconds(std::string_view hh_mm_ss);

}  // namespace xb
