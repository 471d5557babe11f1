/*
 * Calls the date and time routines by name through call(), so the registered routine and its
 * handling of arguments are checked along with the result. Each test builds its own TestRuntime
 * first, because the routines read the clock and the date format from it. The first test sets the
 * clock by hand, which gives DATE, TIME and SECONDS fixed answers.
 */
#include <gtest/gtest.h>

#include "xbase/stdlib/call_checks.h"
#include "support/test_runtime.h"

namespace xb {
namespace {

using testing::TestRuntime;

Date ymd(int y, int m, int d) { return Date::from_ymd(y, m, d); }

TEST(DateFunctions, ClockReadings) {
  TestRuntime t;
  // 3723.456 seconds is 1 h, 2 min and 3.456 s. TIME and SECS drop the fraction, and SECONDS cuts
  // it to hundredths: 3723.45, where rounding would give 3723.46.
  t.clock->set(ymd(2025, 12, 31), 3723.456);
  testing::expect_calls({
      {"DATE", {}, ymd(2025, 12, 31)},
      {"TIME", {}, "01:02:03"},
      {"SECONDS", {}, 3723.45},
      {"SECS", {}, 3723},
      {"SECS", {"10:20:30"}, 37230},
      {"DATETIME", {}, "31/12/2025 01:02:03"},
      {"DATETIME", {ymd(2024, 2, 29), "12:00:00"}, "29/02/2024 12:00:00"},
      {"ADDMONTH", {2}, ymd(2026, 2, 28)},
  });
  EXPECT_EQ(call("SECONDS", {}).number().decimals, 2);

  // SECONDSSLEEP waits through the clock, across midnight if need be.
  EXPECT_TRUE(call("SECONDSSLEEP", {86400 - 3723.456 + 1}).is_nil());
  // The wait was the rest of the day plus one second, so the date has moved on and the clock
  // stands one second past midnight.
  EXPECT_EQ(call("DATE", {}).date(), ymd(2026, 1, 1));
  EXPECT_EQ(call("TIME", {}).str(), "00:00:01");
  // A negative or NIL wait leaves the clock where it was.
  call("SECONDSSLEEP", {-5});
  call("SECONDSSLEEP", {Value()});
  EXPECT_EQ(call("TIME", {}).str(), "00:00:01");
}

TEST(DateFunctions, ConversionsAndParts) {
  TestRuntime t;
  const Date d = ymd(2025, 12, 31);
  // Text that is no real date gives an empty date, not an error, and so does a month count too
  // large for the calendar. DOW counts from Sunday as 1, so a Wednesday is 4.
  testing::expect_calls({
      {"CTOD", {"31/12/2025"}, d},
      {"CTOD", {"31/12/25"}, d},
      {"CTOD", {"30/02/2025"}, Date{}},
      {"CTOD", {""}, Date{}},
      {"DTOC", {d}, "31/12/2025"},
      {"DTOC", {Date{}}, "  /  /    "},
      {"DTOS", {d}, "20251231"},
      {"DTOS", {Date{}}, "        "},
      {"STOD", {"20251231"}, d},
      {"STOD", {"2025123"}, Date{}},
      {"STOD", {Value()}, Date{}},
      {"YEAR", {d}, 2025},
      {"MONTH", {d}, 12},
      {"DAY", {d}, 31},
      {"DOW", {d}, 4},
      {"CDOW", {d}, "Wednesday"},
      {"CMONTH", {d}, "December"},
      {"YEAR", {Date{}}, 0},
      {"DOW", {Date{}}, 0},
      {"CDOW", {Date{}}, ""},
      {"CMONTH", {Date{}}, ""},
      {"ADDMONTH", {ymd(2025, 1, 31), 1}, ymd(2025, 2, 28)},
      {"ADDMONTH", {ymd(2024, 3, 31), -1}, ymd(2024, 2, 29)},
      {"ADDMONTH", {ymd(2024, 3, 31), 1e12}, Date{}},
  });
  // The round trip follows SET DATE.
  rt().settings.date_format = "yyyy.mm.dd";
  EXPECT_EQ(call("DTOC", {d}).str(), "2025.12.31");
  EXPECT_EQ(call("CTOD", {"2025.12.31"}).date(), d);
}

TEST(DateFunctions, WrongArguments) {
  TestRuntime t;
  // Only a wrong type raises an error here. NIL is refused by DTOS and DAY, although STOD takes it
  // as an empty date.
  testing::expect_errors({
      {"CTOD", {5}, ErrorCode::Arg, 1119},
      {"DTOC", {"x"}, ErrorCode::Arg, 1118},
      {"DTOS", {Value()}, ErrorCode::Arg, 1120},
      {"STOD", {20251231}, ErrorCode::Arg, 1134},
      {"YEAR", {5}, ErrorCode::Arg, 1112},
      {"MONTH", {"x"}, ErrorCode::Arg, 1113},
      {"DAY", {Value()}, ErrorCode::Arg, 1114},
      {"DOW", {true}, ErrorCode::Arg, 1115},
      {"CMONTH", {1}, ErrorCode::Arg, 1116},
      {"CDOW", {1}, ErrorCode::Arg, 1117},
      {"ADDMONTH", {"x", 1}, ErrorCode::Arg, 1135},
      {"SECS", {true}, ErrorCode::Arg, 1135},
      {"DATETIME", {"x"}, ErrorCode::Arg, 1135},
  });
}

}  // namespace
}  // namespace xb
