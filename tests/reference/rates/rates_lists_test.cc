// The listings' lines: the date by currency table (opening and closing
// lines with the rates in force, "-" where a currency has no row that day,
// the margins, the columns widened for a rate above 100) and the line of
// the by-currency list.
#include "reference/rates/rates_lists.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "reference/rates/rates_fixture.h"
#include "reference/rates/rates_screen_fixture.h"
#include "framework/services/table_access.h"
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

// The non-blank lines of a disk list, without their line ends and
// trailing blanks.
std::vector<std::string> disk_list_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = xb::rtrim(line);
    if (!line.empty()) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// Both listings through the list driver to a disk list (the dialog: DISC,
// accepted), on A4 at 10 characters per inch: by currency (order 1) a line
// per row, the revaluation listing only the rows with a revaluation rate;
// by date (order 2) the table, a gold rate above 100 widening the columns.
TEST(RateListings, BothListingsPrintThroughTheListDriverToADiskList) {
  struct Case {
    int order;
    RateKind kind;
    std::vector<std::string> lines;
  };
  const std::string head = "                    DEMO CONSTRUCT SA         CSCH 11/01/2024 Pag.  1";
  const std::string table_head = "       DEMO CONSTRUCT SA                             CSCH 11/01/2024 Pag.  1";
  const std::string b(16, ' ');
  const Case cases[] = {
      {1, RateKind::Operations,
       {head, "                           Lista de cursuri de schimb operatii",
        "                    Data                  Curs de schimb operatii",
        "                           10/01/2024      1 EUR =  4.980000 LEI",
        "                           05/01/2024      1 EUR =  4.970000 LEI",
        "                           05/01/2024      1 USD =  4.500000 LEI",
        "                           10/01/2024      1 XAU = 304.112300 LEI"}},
      {1, RateKind::Revaluation,
       {head, "                          Lista de cursuri de schimb reevaluare",
        "                    Data                 Curs de schimb reevaluare",
        "                           10/01/2024      1 EUR =  4.990000 LEI"}},
      {2, RateKind::Operations,
       {table_head, "                        Lista de cursuri de schimb operatii",
        b + "                 EUR          USD          XAU",
        b + "                 0.000000     0.000000     0.000000",
        b + "05/01/2024       4.970000     4.500000      -",
        b + "10/01/2024       4.980000      -         304.112300",
        b + "                 4.980000     4.500000   304.112300"}},
      {2, RateKind::Revaluation,
       {"             DEMO CONSTRUCT SA                    CSCH 11/01/2024 Pag.  1",
        "                        Lista de cursuri de schimb reevaluare",
        "                                      EUR       USD       XAU",
        "                                    0.000000  0.000000  0.000000",
        "                      05/01/2024       -         -         -",
        "                      10/01/2024    4.990000     -         -",
        "                                    4.990000  0.000000  0.000000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.order) + (c.kind == RateKind::Operations ? " operatii" : " reevaluare"));
    testing::RatesScreen s("", true);
    s.rows({{"EUR", "20240105", 4.97, 0}, {"USD", "20240105", 4.5, 0}, {"EUR", "20240110", 4.98, 4.99},
            {"XAU", "20240110", 304.1123, 0}});
    services::TableUse use;
    ASSERT_TRUE(use.open(xb::Value(xb::make_array({xb::Value("csch"), xb::Value("dict")}))));
    xb::table::work_areas().select(xb::table::work_areas().number_of("csch"));
    xb::table::current_table().set_order(c.order);
    s.keys("Down\nDown\nEnter\nCtrl+W\n");
    EXPECT_TRUE(CSCH_PRINT(c.kind));
    EXPECT_EQ(xb::table::current_table().filter_text(), "");
    const std::vector<std::string> lines = disk_list_lines(s.dir.path + "/LISTE/CSCH.LST");
    for (const std::string& l : lines) EXPECT_EQ(l.find('*'), std::string::npos) << l;
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
}  // namespace reference
