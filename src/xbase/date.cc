/*
 * Converts between calendar dates and day numbers with integer arithmetic. The accessors for year,
 * month and day each redo the full conversion through ymd, so a caller needing several parts does
 * better to call that once.
 */
#include "xbase/date.h"

namespace xb {

// Gregorian calendar to Julian day number and back (Fliegel and Van Flandern).
Date Date::from_ymd(int year, int month, int day) {
  // Real days from year 1 on give positive numbers, so none collides with 0, the empty date.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) {
    return Date{};
  }
  // Years run from March here, which puts the leap day last: 15 January 2025 has a = 1, y = 6824,
  // m = 10 and gives 2460691.
  const long a = (14 - month) / 12;
  const long y = year + 4800 - a;
  const long m = month + 12 * a - 3;
  const long jd = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
  return Date{static_cast<std::int32_t>(jd)};
}

void Date::ymd(int& year, int& month, int& d) const {
  if (empty()) {
    year = month = d = 0;
    return;
  }
  long a = static_cast<long>(day) + 32044;
  const long b = (4 * a + 3) / 146097;
  const long c = a - 146097 * b / 4;
  const long dd = (4 * c + 3) / 1461;
  const long e = c - 1461 * dd / 4;
  const long m = (5 * e + 2) / 153;
  d = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  // m counts from March as 0, so 10 is January of the next year.
  month = static_cast<int>(m + 3 - 12 * (m / 10));
  year = static_cast<int>(100 * b + dd - 4800 + m / 10);
}

int Date::year() const {
  int y, m, d;
  ymd(y, m, d);
  return y;
}

int Date::month() const {
  int y, m, d;
  ymd(y, m, d);
  return m;
}

int Date::day_of_month() const {
  int y, m, d;
  ymd(y, m, d);
  return d;
}

int Date::dow() const {
  if (empty()) return 0;
  // Julian day 0 fell on a Monday; DOW counts Sunday as 1.
  return static_cast<int>((static_cast<long>(day) + 1) % 7) + 1;
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

}  // namespace xb
