// The account look-up window over a small ledger: the account prefix and
// the open-accounts filter, the balance screen showing what the account
// functions give (times the statement's unit factor), PgDn going on to the
// next qualifying account, and the chart put back afterwards.
#include "formula/accounts/account_window.h"

#include <gtest/gtest.h>

#include "accounts_fixture.h"
#include "formula/accounts/database.h"
#include "framework/ui/keys.h"
#include "framework/ui/window.h"

namespace formula::accounts {
namespace {

using testing::balance;
using testing::ymd;
using xb::Value;

constexpr int kF7 = -6;

struct Window : testing::LedgerFixture {
  std::vector<std::string> shots;  // the screen at each F7

  Window() {
    mkdemo::Ledger l;
    l.accounts = {{"401", "", "Furnizori", 'P', true}, {"41", "", "Clienti", ' ', true},
                  {"411", "", "Clienti interni", 'A', true}, {"412", "", "Inchis", 'A', false},
                  {"413", "", "Grup", ' ', true}, {"414", "", "Fara balanta", 'A', true}};
    l.balances = {balance("401", 0, 300), balance("411", 1000, 200, {100, 200, 300, 400, 500}, {50, 60, 70, 80, 90}),
                  balance("412", 5, 0)};
    database("CONT2023", l);
    period(1, "P1", ymd(2023, 3, 1), ymd(2023, 5, 31), "..\\CONT2023");
    ui::global_keys().arr().items.push_back(ui::Key::make(Value(kF7), "", ui::native([this](std::span<const Value>) {
                                              std::string screen;
                                              for (int r = 0; r < 25; ++r) screen += console.row_text(r) + "\n";
                                              shots.push_back(screen);
                                              return Value();
                                            })).value());
  }
};

TEST(AccountWindow, FiltersByPrefixAndShowsTheBalanceOfEachQualifyingAccount) {
  Window f;
  DatabaseRun run;
  ASSERT_TRUE(OPEN_FDB("P1", false));
  xb::table::WorkArea& cont = current_database()->cont();
  cont.go_to(1);
  const int caller = xb::table::work_areas().current_number();
  // The statement's unit: thousands.
  xb::table::WorkArea& sitb = *xb::table::work_areas().find(std::string_view("sitb"));
  sitb.append();
  sitb.put(sitb.field_index("COD"), Value("A001"));
  sitb.put(sitb.field_index("UM_DEN"), Value("mii lei"));
  sitb.put(sitb.field_index("UM_FCT"), Value("0.001"));
  sitb.flush();

  f.console.script()
      .keys("41")
      .wait(0.5)
      .key("F7")
      .key("Down")
      .wait(0.5)
      .key("Alt+V")
      .key("F7")
      .key("PgDn")
      .key("F7")
      .key("PgDn")
      .wait(0.5)
      .key("F7")
      .key("Esc");
  EXPECT_FALSE(HLP_CONT(Value(3), Value(2), Value(21), Value("..\\CONT2023")));
  ASSERT_EQ(f.shots.size(), 4u);

  const std::string& list = f.shots[0];
  EXPECT_NE(list.find("Planul de conturi din: ..\\CONT2023"), std::string::npos) << list;
  EXPECT_NE(list.find("411"), std::string::npos) << list;
  EXPECT_NE(list.find("Fara balanta"), std::string::npos) << list;
  EXPECT_EQ(list.find("401"), std::string::npos) << list;     // another prefix
  EXPECT_EQ(list.find("Inchis"), std::string::npos) << list;  // closed

  const std::string& first = f.shots[1];
  EXPECT_NE(first.find("CONT BALANTA"), std::string::npos) << first;
  EXPECT_NE(first.find("mii lei"), std::string::npos) << first;
  EXPECT_NE(first.find("Cont: 411"), std::string::npos) << first;
  EXPECT_NE(first.find("Sold inceput an:"), std::string::npos) << first;
  // SID 1000, SFD 1950 in thousands.
  EXPECT_NE(first.find("           1.00"), std::string::npos) << first;
  EXPECT_NE(first.find("           1.95"), std::string::npos) << first;

  // PgDn passes over the group account 413 to 414.
  const std::string& second = f.shots[2];
  EXPECT_NE(second.find("Cont: 414"), std::string::npos) << second;
  // No account after 414: the screen ends, back in the list.
  EXPECT_EQ(f.shots[3].find("CONT BALANTA"), std::string::npos) << f.shots[3];
  EXPECT_EQ(cont.recno(), 1u);
  EXPECT_EQ(xb::table::work_areas().current_number(), caller);
}

}  // namespace
}  // namespace formula::accounts
