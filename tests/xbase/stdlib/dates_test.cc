/*
 * Checks the C++ date helpers directly, without looking routines up by name. dtoc and ctod take
 * format, century and epoch from the current runtime, so their tests build a TestRuntime before
 * calling them. The tests of dtos, stod, add_months and the name and time helpers run without one.
 * Input that names no real date comes back as an empty Date, which the helpers accept in turn.
 */
#include "xbase/stdlib/dates.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"

namespace xb {
namespace {

using testing::TestRuntime;

Date dates_ymd(int y, int m, int d) { return Date::from_ymd(y, m, d); }

TEST(DateText, DtocFollowsFormatAndCentury) {
  TestRuntime t;
  struct Case {
    const char* format;
    bool century;
    Date date;
    const char* want;
  };
  // The century setting decides the width of the year, not the number of y letters: "dd/mm/yy"
  // still shows 2025 with century on. An empty date keeps the separators and blanks the digits.
  const Case cases[] = {
      {"dd/mm/yyyy", true, dates_ymd(2025, 12, 31), "31/12/2025"},
      {"dd/mm/yyyy", true, dates_ymd(2025, 1, 5), "05/01/2025"},
      {"dd/mm/yyyy", false, dates_ymd(2025, 1, 5), "05/01/25"},
      {"dd/mm/yy", true, dates_ymd(2025, 1, 5), "05/01/2025"},
      {"yyyy.mm.dd", true, dates_ymd(987, 3, 9), "0987.03.09"},
      {"MM-DD-YYYY", true, dates_ymd(2025, 12, 31), "12-31-2025"},
      {"dd/mm/yyyy", true, Date{}, "  /  /    "},
      {"yyyy.mm.dd", false, Date{}, "  .  .  "},
  };
  for (const auto& c : cases) {
    // Settings last as long as the runtime, so each row sets both and takes nothing over from the
    // row before.
    rt().settings.date_format = c.format;
    rt().settings.century = c.century;
    EXPECT_EQ(dtoc(c.date), c.want) << c.format;
  }
}

TEST(DateText, CtodReadsTheFormatOrder) {
  TestRuntime t;
  struct Case {
    const char* format;
    int epoch;
    const char* text;
    Date want;
  };
  // The epoch is the first year of a hundred-year window for two-digit years. With 1950, 49
  // becomes 2049 and 50 becomes 1950; with 1900, 49 becomes 1949. The order of the parts must
  // follow the format, but the separators need not.
  const Case cases[] = {
      {"dd/mm/yyyy", 1950, "31/12/2025", dates_ymd(2025, 12, 31)},
      {"dd/mm/yyyy", 1950, "1/2/2025", dates_ymd(2025, 2, 1)},
      {"dd/mm/yyyy", 1950, "31.12.2025", dates_ymd(2025, 12, 31)},
      {"dd/mm/yyyy", 1950, " 29/02/2024 ", dates_ymd(2024, 2, 29)},
      {"dd/mm/yyyy", 1950, "31/12/25", dates_ymd(2025, 12, 31)},
      {"dd/mm/yyyy", 1950, "31/12/49", dates_ymd(2049, 12, 31)},
      {"dd/mm/yyyy", 1950, "01/01/50", dates_ymd(1950, 1, 1)},
      {"dd/mm/yyyy", 1900, "01/01/49", dates_ymd(1949, 1, 1)},
      {"mm/dd/yyyy", 1950, "12/31/2025", dates_ymd(2025, 12, 31)},
      {"yyyy.mm.dd", 1950, "2025.12.31", dates_ymd(2025, 12, 31)},
      {"dd/mm/yyyy", 1950, "30/02/2025", Date{}},
      {"dd/mm/yyyy", 1950, "29/02/2025", Date{}},
      {"dd/mm/yyyy", 1950, "00/01/2025", Date{}},
      {"dd/mm/yyyy", 1950, "31/13/2025", Date{}},
      {"dd/mm/yyyy", 1950, "31/12", Date{}},
      {"dd/mm/yyyy", 1950, "", Date{}},
      {"dd/mm/yyyy", 1950, "  /  /    ", Date{}},
      {"dd/mm/yyyy", 1950, "99999999999/1/2025", Date{}},
      {"dd/mm/yyyy", 1950, "1/1/10000", Date{}},
  };
  for (const auto& c : cases) {
    rt().settings.date_format = c.format;
    rt().settings.epoch = c.epoch;
    EXPECT_EQ(ctod(c.text), c.want) << c.format << " " << c.text;
  }
}

TEST(DateText, RoundTripThroughEveryDayOfAYear) {
  TestRuntime t;
  // The day field is a running day number, so adding one also crosses month ends. 2024 is a leap
  // year, which brings 29 February into the loop.
  for (Date d = dates_ymd(2024, 1, 1); d <= dates_ymd(2024, 12, 31); d.day++) {
    ASSERT_EQ(ctod(dtoc(d)), d);
    // The xb:: prefix matters: with a std::string argument, a bare stod would also find std::stod.
    ASSERT_EQ(xb::stod(dtos(d)), d);
  }
  // With century off the text holds only "99", and the epoch window has to bring 1999 back.
  rt().settings.century = false;
  EXPECT_EQ(ctod(dtoc(dates_ymd(1999, 7, 4))), dates_ymd(1999, 7, 4));
}

TEST(DateText, DtosAndStod) {
  EXPECT_EQ(dtos(dates_ymd(2025, 12, 31)), "20251231");
  EXPECT_EQ(dtos(dates_ymd(5, 1, 2)), "00050102");
  EXPECT_EQ(dtos(Date{}), "        ");
  // The first eight characters must be digits that form a real date; year zero is refused.
  // Anything after them is ignored, as the last check shows.
  const char* bad[] = {"", "2025123", "20250230", "2025-12-31", "        ", "00000101"};
  for (const char* b : bad) EXPECT_TRUE(stod(b).empty()) << b;
  EXPECT_EQ(stod("20240229xyz"), dates_ymd(2024, 2, 29));
}

TEST(DateCalendar, AddMonthsClampsToTheMonthEnd) {
  struct Case {
    Date from;
    int months;
    Date want;
  };
  // The day is cut to the length of the target month: 31 January plus one month is 29 February in
  // 2024 and 28 February in 2025. Going past the year 9999 gives an empty date.
  const Case cases[] = {
      {dates_ymd(2024, 1, 31), 1, dates_ymd(2024, 2, 29)},  {dates_ymd(2025, 1, 31), 1, dates_ymd(2025, 2, 28)},
      {dates_ymd(2025, 3, 31), -1, dates_ymd(2025, 2, 28)}, {dates_ymd(2025, 11, 15), 3, dates_ymd(2026, 2, 15)},
      {dates_ymd(2025, 1, 15), -12, dates_ymd(2024, 1, 15)}, {dates_ymd(2025, 1, 15), -13, dates_ymd(2023, 12, 15)},
      {dates_ymd(2025, 5, 31), 0, dates_ymd(2025, 5, 31)},  {Date{}, 5, Date{}},
      {dates_ymd(9999, 12, 1), 1, Date{}},
  };
  for (const auto& c : cases) EXPECT_EQ(add_months(c.from, c.months), c.want) << c.months;
}

TEST(DateCalendar, NamesAndTimes) {
  EXPECT_EQ(weekday_name(dates_ymd(2025, 1, 15)), "Wednesday");
  EXPECT_EQ(weekday_name(dates_ymd(2025, 1, 19)), "Sunday");
  EXPECT_EQ(month_name(dates_ymd(2025, 12, 1)), "December");
  EXPECT_EQ(month_name(Date{}), "");
  EXPECT_EQ(weekday_name(Date{}), "");

  // Fractions are cut, not rounded, so 86399.99 stays 23:59:59 and never shows as 24:00:00.
  EXPECT_EQ(time_text(9 * 3600 + 5 * 60 + 7.9), "09:05:07");
  EXPECT_EQ(time_text(0), "00:00:00");
  EXPECT_EQ(time_text(86399.99), "23:59:59");
  // 10 * 3600 + 20 * 60 + 30 = 37230. Missing seconds count as zero.
  EXPECT_EQ(time_seconds("10:20:30"), 37230);
  EXPECT_EQ(time_seconds("10:20"), 37200);
  EXPECT_EQ(time_seconds(""), 0);
}

}  // namespace
}  // namespace xb
