// Numbers and dates written straight into a field's bytes are the bytes the
// table layer's own formatting gives: exact and inexact numbers, signs,
// zeros, roundings, numbers too wide, every width and decimals; the empty
// date and dates across the years.
#include "engine/field_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "xbase/table/dbf_format.h"

namespace engine {
namespace {

// Runs both formatters on one number and compares them. The table layer reports a number that does
// not fit with an empty string, field_number_text with false, and in that case it must leave the
// buffer untouched, which the '?' filling reveals.
void expect_number_as_the_table_writes_it(double v, int width, int decimals) {
  const std::string want = xb::dbf::format_number(v, width, decimals);
  // Exactly width bytes and no terminator, as in a record.
  std::string got(static_cast<std::size_t>(width), '?');
  const bool fits = field_number_text(v, width, decimals, got.data());
  EXPECT_EQ(fits, !want.empty()) << v << " " << width << "." << decimals;
  if (fits) EXPECT_EQ(got, want) << v << " " << width << "." << decimals;
  else EXPECT_EQ(got, std::string(static_cast<std::size_t>(width), '?')) << "nothing written for " << v;
}

TEST(FieldText, NumbersAsTheTableWritesThem) {
  // Among these, 2.5 is an exact tie at no decimals, -0.004 rounds to zero at two and so tests the
  // sign, and 99.995 lies where two decimals need either five characters or six.
  const double values[] = {0.0,     -0.0,       1,        -1,         0.5,         -0.5,        2.5,
                           -2.5,    0.005,      -0.004,   1.005,      99.995,      123.45,      -123.45,
                           1.0 / 3, -2.0 / 3,   1e13,     99999999.99, 1e14,        1e20,        -1e-20,
                           12345678, 0.1 + 0.2, 1e-7,     std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  // Decimals need room for a digit and the point: width 4 is tried with 0, 1 and 2 decimals, but
  // not with 3.
  for (const double v : values)
    for (const int width : {1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 20, 30})
      for (const int decimals : {0, 1, 2, 3, 5})
        if (decimals == 0 || decimals + 2 <= width) expect_number_as_the_table_writes_it(v, width, decimals);

  // The fixed seed lets a failure be repeated.
  std::mt19937_64 random(40);
  for (int i = 0; i < 20000; ++i) {
    const int decimals = static_cast<int>(random() % 6);
    // Always at least decimals + 2, and at most 5 + 2 + 13 = 20.
    const int width = decimals + 2 + static_cast<int>(random() % 14);
    // The random divisor spreads the magnitudes, from zero up to fourteen digits.
    const auto digits = static_cast<long long>(random() % 100000000000000ULL) / static_cast<long long>(1 + random() % 1000000);
    // Up to six decimals are made while at most five are kept, so rounding is often needed.
    const double v = (random() % 2 ? -1.0 : 1.0) * static_cast<double>(digits) / std::pow(10.0, static_cast<int>(random() % 7));
    expect_number_as_the_table_writes_it(v, width, decimals);
  }
}

TEST(FieldText, DatesAsTheTableWritesThem) {
  const xb::Date dates[] = {xb::Date{},
                            xb::Date::from_ymd(2024, 2, 29),
                            xb::Date::from_ymd(1, 1, 1),
                            xb::Date::from_ymd(999, 12, 31),
                            xb::Date::from_ymd(9999, 12, 31),
                            xb::Date::from_ymd(1900, 3, 1)};
  for (const xb::Date d : dates) {
    // Eight bytes without a terminator, hence the explicit length when the string is built.
    char got[8];
    field_date_text(d, got);
    EXPECT_EQ(std::string(got, 8), xb::dbf::date_text(d)) << d.day;
  }
  // A step of 97 days is longer than any three months, so each sample falls in a different month
  // from the one before.
  for (std::int32_t day = 2000000; day < 2600000; day += 97) {
    char got[8];
    field_date_text(xb::Date{day}, got);
    EXPECT_EQ(std::string(got, 8), xb::dbf::date_text(xb::Date{day})) << day;
  }
}

}  // namespace
}  // namespace engine
