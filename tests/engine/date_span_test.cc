// Elapsed years and months between two dates, and the all-digits test.
#include "engine/date_span.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

xb::Date ds_date(int y, int m, int d) { return xb::Date::from_ymd(y, m, d); }

TEST(DateSpan, YearsAndMonthsWithTheirFraction) {
  struct Case {
    xb::Date end, start;
    bool valid;
    double years, months;
  };
  const Case cases[] = {
      {ds_date(2024, 3, 15), ds_date(2024, 3, 15), true, -1, 12},  // equal dates: kept as stored formulas expect
      {ds_date(2024, 3, 1), ds_date(2024, 1, 31), true, 0, 1 + 1.0 / 31},
      {ds_date(2025, 1, 31), ds_date(2024, 1, 1), true, 0, 11 + 1 + 30.0 / 31},
      {ds_date(2024, 12, 31), ds_date(2023, 1, 1), true, 1, 11 + 30.0 / 31},
      {ds_date(2024, 3, 1), ds_date(2024, 3, 2), false, 0, 0},  // end before start
      {xb::Date{}, ds_date(2024, 3, 2), false, 0, 0},
      {ds_date(2024, 3, 1), xb::Date{}, false, 0, 0},
  };
  for (const Case& c : cases) {
    const DateSpan s = date_span(c.end, c.start);
    EXPECT_EQ(s.valid, c.valid);
    EXPECT_DOUBLE_EQ(s.years, c.years);
    EXPECT_NEAR(s.months, c.months, 1e-12);
  }
  // 12 * years + months is the elapsed time in months.
  const DateSpan year = date_span(ds_date(2025, 6, 30), ds_date(2024, 6, 30));
  EXPECT_NEAR(12 * year.years + year.months, 12, 1e-12);
}

TEST(DateSpan, AllDigits) {
  EXPECT_TRUE(is_all_digits(""));
  EXPECT_TRUE(is_all_digits("0123456789"));
  EXPECT_FALSE(is_all_digits("12 "));
  EXPECT_FALSE(is_all_digits("-1"));
  EXPECT_FALSE(is_all_digits("1.5"));
}

}  // namespace
}  // namespace engine
