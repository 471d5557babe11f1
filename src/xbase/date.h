// Calendar dates as day numbers, with the empty date as a value of its own.
#pragma once

#include <compare>
#include <cstdint>

namespace xb {

// A date is a Julian day number; 0 is the empty date. Dates compare by day.
struct Date {
  std::int32_t day = 0;

  bool empty() const { return day == 0; }
  friend bool operator==(Date a, Date b) = default;
  friend auto operator<=>(Date a, Date b) = default;

  // The date of a year, month and day, or the empty date when the three do
  // not name a real day (month 13, 30 February, year 0...).
  static Date from_ymd(int year, int month, int day);
  // Year, month and day; all 0 for the empty date.
  void ymd(int& year, int& month, int& day) const;
  int year() const;
  int month() const;
  int day_of_month() const;
  // 1 = Sunday ... 7 = Saturday, as DOW() counts; 0 for the empty date.
  int dow() const;
};

bool is_leap_year(int year);
int days_in_month(int year, int month);

}  // namespace xb
