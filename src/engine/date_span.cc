/*
 * Splits the time between two dates into years and fractional months, and tests text for digits.
 */
#include "engine/date_span.h"

namespace engine {

DateSpan date_span(xb::Date end, xb::Date start) {
  DateSpan out;
  if (end.empty() || start.empty() || end < start) return out;
  int ey = 0, em = 0, ed = 0, sy = 0, sm = 0, sd = 0;
  end.ymd(ey, em, ed);
  start.ymd(sy, sm, sd);
  const double end_days = xb::days_in_month(ey, em);
  const double start_days = xb::days_in_month(sy, sm);
  out.valid = true;
  // From 15 January to 15 March 2020: 1 + 15/31 + 16/31 = 2 months, and 0 years.
  out.months = (em - (sm + 1)) + ed / end_days + (start_days - sd) / start_days;
  out.years = ey - sy;
  if (em < sm + 1) {
    out.months += 12;
    out.years -= 1;
  }
  return out;
}

bool is_all_digits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace engine
