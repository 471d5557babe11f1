// The listings' lines: the date by currency table (opening and closing
// lines with the rates in force, "-" where a currency has no row that day,
// the margins, the columns widened for a rate above 100) and the line of
// the by-currency list.
#include "reference/rates/rates_lists.h"

#include <gtest/gtest.h>

#include "reference/rates/rates_fixture.h"
#include "xbase/stdlib/dates.h"

namespace reference {
namespace {

using testing::RatesTable;

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

TEST(RateListings, TableOfDatesByCurrencies) {
  RatesTable t;
  RatesTable::add("EUR", "20231229", 4.96);
  RatesTable::add("EUR", "20240105", 4.97);
  RatesTable::add("EUR", "20240110", 4.98, 4.99);
  RatesTable::add("USD", "20240110", 4.5);
  const std::vector<xb::Date> dates = {xb::stod("20240105"), xb::stod("20240110")};
  // Two currencies: 12 + 20 < 60, a margin of 14 on both sides.
  const std::string m = blanks(14);
  const std::vector<std::string> want = {
      m + blanks(12) + "    EUR   " + "    USD   " + m,
      m + blanks(12) + "  4.960000" + "  0.000000" + m,
      m + "05/01/2024  " + "  4.970000" + "     -    " + m,
      m + "10/01/2024  " + "  4.980000" + "  4.500000" + m,
      m + blanks(12) + "  4.980000" + "  4.500000" + m,
  };
  EXPECT_EQ(rate_table_lines(RateKind::Operations, {"EUR", "USD"}, dates, 80), want);
  // Revaluation: only the 10th has a rate of that kind.
  const std::vector<std::string> rev = rate_table_lines(RateKind::Revaluation, {"EUR"}, dates, 80);
  ASSERT_EQ(rev.size(), 5u);
  EXPECT_EQ(rev[2], blanks(19) + "05/01/2024  " + "     -    " + blanks(19));
  EXPECT_EQ(rev[3], blanks(19) + "10/01/2024  " + "  4.990000" + blanks(19));
  // At most INT((width - 22) / 10) currencies (4: a margin of 4); none
  // from 60 on.
  EXPECT_EQ(rate_table_lines(RateKind::Operations, {"EUR", "USD", "XAU", "HUF", "GBP"}, dates, 62)[0],
            blanks(16) + "    EUR   " + "    USD   " + "    XAU   " + "    HUF   " + blanks(4));
  EXPECT_EQ(rate_table_lines(RateKind::Operations, {"EUR", "USD", "XAU", "HUF", "GBP"}, dates, 80)[0],
            blanks(12) + "    EUR   " + "    USD   " + "    XAU   " + "    HUF   " + "    GBP   ");
}

TEST(RateListings, ARateAbove100WidensEveryColumnWithoutAsterisks) {
  RatesTable t;
  RatesTable::add("EUR", "20240110", 4.98);
  RatesTable::add("XAU", "20240110", 304.1123);
  const std::vector<std::string> lines =
      rate_table_lines(RateKind::Operations, {"EUR", "XAU"}, {xb::stod("20240110")}, 80);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], blanks(14) + "10/01/2024  " + "     4.980000" + "   304.112300" + blanks(14));
  for (const std::string& l : lines) EXPECT_EQ(l.find('*'), std::string::npos) << l;

  RatesTable::area().go_to(2);
  EXPECT_EQ(rate_list_text(RateKind::Operations), "      1 XAU = 304.112300 LEI");
  RatesTable::area().go_to(1);
  EXPECT_EQ(rate_list_text(RateKind::Operations), "      1 EUR =  4.980000 LEI");
  EXPECT_EQ(rate_list_text(RateKind::Revaluation), "      1 EUR =  0.000000 LEI");
}

}  // namespace
}  // namespace reference
