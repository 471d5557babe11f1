/*
 * Checks how an exchange rate is found by currency and day, how the same lookups answer when
 * called from stored expression text, and how a rate is computed from units and lei. The table
 * tests build a SparseRates fixture, whose constructor writes a few rows and leaves the table on a
 * known row and index order. Lookups are judged by their answer and also by the row they leave
 * current. Tests that evaluate text register the rate functions first, so that the expressions can
 * call them by name.
 */
#include "reference/rates/rates_table.h"

#include <gtest/gtest.h>

#include <mutex>

#include "reference/rates/rates_fixture.h"
#include "reference/rates/rates_register.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"

namespace reference {
namespace {

using testing::RatesTable;

// The registry belongs to the whole process, so the first call registers the functions and later
// calls do nothing. Call this before evaluating text that names a rate function.
void register_rates_once() {
  static std::once_flag once;
  std::call_once(once, [] { register_rate_functions(*xb::process_registry()); });
}

// EUR 2024-01-10 4.97, EUR 2024-01-12 revaluation only 4.98; AUD has only a
// revaluation rate; USD two rows; XAU a rate above 100.
struct SparseRates : RatesTable {
  SparseRates() {
    aud = add("AUD", "20240105", 0, 3.01);
    eur10 = add("EUR", "20240110", 4.97);
    eur12 = add("EUR", "20240112", 0, 4.98);
    usd = add("USD", "20231229", 4.4958);
    usd_new = add("USD", "20240111", 4.5123);
    xau = add("XAU", "20240103", 312.456789);
    // The start the tests compare against: a lookup that finds nothing must come back to this
    // older USD row, and order 2 must still be selected afterwards.
    area().go_to(usd);
    area().set_order(2);
  }
  std::uint32_t aud, eur10, eur12, usd, usd_new, xau;
};

TEST(RateInForce, NewestRowOfTheKindOnOrBeforeTheDay) {
  struct Case {
    const char* currency;
    const char* day;
    RateKind kind;
    double rate;
    const char* found;  // "" = none, the table back on its row
    // A pointer to the field, because record numbers exist only once the fixture of the case has
    // added its rows.
    std::uint32_t SparseRates::*row;
  };
  const auto ops = RateKind::Operations;
  const auto rev = RateKind::Revaluation;
  const Case cases[] = {
      {"EUR", "20240112", ops, 4.97, "20240110", &SparseRates::eur10},  // the row of the day has none of the kind
      {"EUR", "20240110", ops, 4.97, "20240110", &SparseRates::eur10},
      {"EUR", "20240131", ops, 4.97, "20240110", &SparseRates::eur10},
      {"EUR", "20240109", ops, 0, "", &SparseRates::usd},  // before the first row
      {"EUR", "20240111", rev, 0, "", &SparseRates::usd},
      {"EUR", "20240112", rev, 4.98, "20240112", &SparseRates::eur12},
      {"AUD", "20240301", ops, 0, "", &SparseRates::usd},  // the walk stops at the currency's end
      {"USD", "20240110", ops, 4.4958, "20231229", &SparseRates::usd},
      {"USD", "20240111", ops, 4.5123, "20240111", &SparseRates::usd_new},
      {"XAU", "20240201", ops, 312.456789, "20240103", &SparseRates::xau},
      {"EU", "20240112", ops, 0, "", &SparseRates::usd},  // a code is never a prefix of another
      {"", "20240112", ops, 0, "", &SparseRates::usd},
      {"EUR", "", ops, 0, "", &SparseRates::usd},
  };
  for (const Case& c : cases) {
    // A new table for each case, so the row left current by a found rate is not the start of the
    // next case.
    SparseRates s;
    const xb::Date day = xb::stod(c.day);
    const RateInForce got = rate_in_force(c.currency, day, c.kind);
    const std::string where = std::string(c.currency) + "/" + c.day;
    EXPECT_EQ(xb::str_number({got.rate, 0, 0}, 12, 6), xb::str_number({c.rate, 0, 0}, 12, 6)) << where;
    EXPECT_EQ(got.date, xb::stod(c.found)) << where;
    EXPECT_EQ(RatesTable::area().recno(), s.*c.row) << where;
    EXPECT_EQ(RatesTable::area().order(), 2) << where;
  }
}

TEST(RateInForce, StoredExpressionsAndBadArguments) {
  SparseRates s;
  register_rates_once();
  xb::VariableStore& v = xb::rt().vars;
  // D starts as text, so reading a date from it afterwards proves that the function wrote through
  // the reference.
  v.assign("D", xb::Value("x"));
  EXPECT_EQ(xb::str_number(xb::eval_text("VF_CSCHD('EUR', STOD('20240112'), @D)").number()), "         4.970000");
  EXPECT_EQ(v.get("D").date(), xb::stod("20240110"));
  EXPECT_EQ(xb::eval_text("VF_CSCHREV('EUR', STOD('20240112'), @D)").num(), 4.98);
  EXPECT_EQ(v.get("D").date(), xb::stod("20240112"));
  for (const char* bad : {"VF_CSCHD('EUR', '20240112', @D)", "VF_CSCHD('', STOD('20240112'), @D)",
                          "VF_CSCHD(NIL, STOD('20240112'), @D)", "VF_CSCHREV('EUR', CTOD(''), @D)"}) {
    // The successful calls moved the table, so it goes back to the USD row first; the check for an
    // unmoved row depends on it.
    RatesTable::area().go_to(s.usd);
    v.assign("D", xb::Value("x"));
    EXPECT_EQ(xb::eval_text(bad).num(), 0) << bad;
    EXPECT_TRUE(v.get("D").is_date() && v.get("D").date().empty()) << bad;
    EXPECT_EQ(RatesTable::area().recno(), s.usd) << bad;
  }
  // No related tables: the save hooks take no lock and agree.
  EXPECT_TRUE(xb::eval_text("CSCH_RELLOCK() .AND. CSCH_RELUPD() .AND. CSCH_RELUNLOCK()").logical());
}

TEST(RateLookup, KeyOfOrderOneSoftSeekAndFastPath) {
  SparseRates s;
  register_rates_once();
  RatesTable::add("GBP", "20240110", 5.7, 0, 17);
  xb::VariableStore& v = xb::rt().vars;
  v.assign("N", xb::Value("x"));
  v.assign("C", xb::Value());
  v.assign("K", xb::Value(currency_date_key("GBP", xb::stod("20240110"))));
  EXPECT_TRUE(xb::eval_text("VF_CSCH(K, @N, @C)").logical());
  EXPECT_EQ(v.get("N").str(), "");
  EXPECT_EQ(v.get("C").num(), 17);
  EXPECT_TRUE(xb::eval_text("VF_CSCH(K, @N, @C)").logical());  // the current row answers
  EXPECT_EQ(RatesTable::area().order(), 2);

  // GBP has a row for the 10th only. The exact key of the 11th therefore finds nothing and the AUD
  // row stays current.
  RatesTable::area().go_to(s.aud);
  EXPECT_FALSE(VF_CSCH(currency_date_key("GBP", xb::stod("20240111"))).found);
  EXPECT_EQ(RatesTable::area().recno(), s.aud);
  xb::rt().settings.softseek = true;
  // A currency code alone lands on its newest row.
  EXPECT_TRUE(VF_CSCH("EUR").found);
  EXPECT_EQ(RatesTable::area().recno(), s.eur12);
  // The 11th falls between the EUR rows of the 12th and the 10th. Soft seek moves the table
  // although found is false, so the position alone does not tell a hit.
  const RateLookup soft = VF_CSCH(currency_date_key("EUR", xb::stod("20240111")));
  EXPECT_FALSE(soft.found);
  EXPECT_EQ(RatesTable::area().recno(), s.eur10);  // the next older row
}

// The rate is lei divided by units: 129.69 lei for 100 units give 1.296900. Zero units give 0
// instead of a division, and a negative amount keeps its sign.
TEST(RateCalculation, RoundedToSixDecimals) {
  const struct {
    double units, lei;
    const char* rate;
  } cases[] = {{0, 5, "0.000000"},     {3, 10, "3.333333"},         {100, 129.69, "1.296900"},
               {7, 2, "0.285714"},     {2, 0.000001, "0.000001"},  // half a millionth rounds away from zero
               {-2, 5, "-2.500000"},   {1, 312.4567894, "312.456789"}};
  for (const auto& c : cases) {
    EXPECT_EQ(xb::trim(xb::str_number({CSCH_CALCUL(c.units, c.lei), 0, 0}, 20, 6)), c.rate) << c.units << " " << c.lei;
  }
  // In binary 0.1 + 0.2 differs slightly from 0.3 and still counts as the same rate. A whole
  // millionth makes two rates differ, while 4.9734004 agrees with 4.9734 to six decimals.
  EXPECT_TRUE(same_rate(0.1 + 0.2, 0.3));
  EXPECT_FALSE(same_rate(4.973400, 4.973401));
  EXPECT_TRUE(same_rate(4.9734004, 4.9734));
}

}  // namespace
}  // namespace reference
