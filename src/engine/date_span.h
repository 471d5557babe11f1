// Elapsed time between two dates in years and months (DIFDATEYM), and the
// small tests stored formulas use beside it.
//
// months = (month(end) - (month(start) + 1)) + day(end) / days-in-month(end)
//          + (days-in-month(start) - day(start)) / days-in-month(start)
// years  = year(end) - year(start); when month(end) < month(start) + 1 the
// months take 12 and the years give 1. The months keep their fraction, so
// 12 * years + months is the elapsed time in months (equal dates give -1
// years and 12 months, which stored formulas rely on).
#pragma once

#include <string_view>

#include "xbase/date.h"

namespace engine {

struct DateSpan {
  bool valid = false;  // false for an empty date or an end before the start
  double years = 0;
  double months = 0;
};

DateSpan date_span(xb::Date end, xb::Date start);

// X_ISALLDIGIT: every character a digit (true for "").
bool is_all_digits(std::string_view text);

}  // namespace engine
