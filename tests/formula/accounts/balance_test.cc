#include "formula/accounts/balance.h"

#include <gtest/gtest.h>

namespace formula::accounts {
namespace {

Amounts row_411() {
  Amounts a;
  a.s0db = 1000;
  a.s0cr = 200;
  a.rdb = {100, 200, 300, 400, 500};
  a.rcr = {50, 60, 70, 80, 90};
  return a;
}

Period months(int first, int last, bool point = false) {
  Period p;
  p.set = true;
  p.point = point;
  p.first = first;
  p.last = last;
  return p;
}

// The 18 words over one row, for the three functions, for March to May and
// for the point period 1 June.
TEST(AccountValue, EveryWordForEachFunction) {
  struct Case {
    const char* word;
    double a, p, b;        // March - May, by function A, P, B
    double point_a;        // 1 June, function A
  };
  const Case cases[] = {
      {"sid", 1000, 1000, 1000, 1000}, {"sic", 200, 200, 200, 200},     {"sia", 800, 800, 800, 800},
      {"sip", 0, 0, 0, 0},             {"rpd", 300, 300, 300, 1500},    {"rpc", 110, 110, 110, 350},
      {"spd", 990, 0, 990, 1950},      {"spc", 0, -990, 0, 0},          {"spa", 990, 990, 990, 1950},
      {"spp", 0, 0, 0, 0},             {"rdb", 1200, 1200, 1200, 0},    {"rcr", 240, 240, 240, 0},
      {"rfd", 1500, 1500, 1500, 1500}, {"rfc", 350, 350, 350, 350},     {"sfd", 1950, 0, 1950, 1950},
      {"sfc", 0, -1950, 0, 0},         {"sfa", 1950, 1950, 1950, 1950}, {"sfp", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(account_value(c.word, row_411(), 'A', months(3, 5)), c.a);
    EXPECT_EQ(account_value(c.word, row_411(), 'P', months(3, 5)), c.p);
    EXPECT_EQ(account_value(c.word, row_411(), 'B', months(3, 5)), c.b);
    EXPECT_EQ(account_value(c.word, row_411(), 'A', months(6, 6, true)), c.point_a);
  }
  EXPECT_FALSE(account_value("sdd", row_411(), 'A', months(3, 5)));
}

// An active account with a credit balance: the own side goes negative, the
// bifunctional split moves it to the credit side.
TEST(AccountValue, ActiveAccountWithCreditBalance) {
  Amounts a;
  a.s0cr = 100;
  EXPECT_EQ(account_value("spd", a, 'A', months(3, 5)), -100);
  EXPECT_EQ(account_value("spa", a, 'A', months(3, 5)), 0);
  EXPECT_EQ(account_value("spp", a, 'A', months(3, 5)), 100);
}

// Turnovers and sides are rounded to 2 decimals, half away from zero, on
// the decimal value (0.1 + 0.2 is 0.30, 1.005 is 1.01).
TEST(AccountValue, TurnoversAndSidesRoundDecimally) {
  std::array<double, 12> m{0.1, 0.2};
  EXPECT_EQ(turnover(m, 1, 2), 0.3);
  EXPECT_EQ(turnover(m, 3, 2), 0);
  EXPECT_EQ(debit_side('A', 1.015, 0.01), 1.01);
  EXPECT_EQ(credit_side('B', 0, 1.005), 1.01);
  EXPECT_EQ(debit_side('B', 0, 1.005), 0);
}

}  // namespace
}  // namespace formula::accounts
