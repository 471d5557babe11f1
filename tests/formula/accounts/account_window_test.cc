// The account look-up window over a small ledger: the account prefix and
// the open-accounts filter, the balance screen showing what the account
// functions give (times the statement's unit factor), PgDn going on to the
// next qualifying account and PgUp to the previous one, the window's own
// F10 menu, the labels of a quantity account, and the chart put back
// afterwards.
#include "formula/accounts/account_window.h"

#include <gtest/gtest.h>

#include <sstream>

#include "accounts_fixture.h"
#include "formula/accounts/database.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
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
                  {"413", "", "Grup", ' ', true}, {"414", "", "Fara balanta", 'A', true},
                  {"371", "", "Marfuri", 'A', true}, {"371", "BUC", "Marfuri", 'A', true}};
    l.balances = {balance("401", 0, 300), balance("411", 1000, 200, {100, 200, 300, 400, 500}, {50, 60, 70, 80, 90}),
                  balance("412", 5, 0), balance("371", 700, 0), balance("371", 10, 0, {1, 0, 5}, {0, 0, 0, 2})};
    l.balances.back().unit = "BUC";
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

// F10 opens "Operatii/ cont" over the list: Esc closes it, Enter on its
// one item shows the balance screen. PgUp from 414 passes over the group
// account 413 to 411; from 411 (the group 41 above it, the first of the
// typed filter's set: 401 and 371 lie outside it) the screen ends.
TEST(AccountWindow, TheOperationsMenuAndPgUp) {
  Window f;
  DatabaseRun run;
  ASSERT_TRUE(OPEN_FDB("P1", false));
  f.console.script()
      .keys("41")
      .wait(0.5)
      .key("F10")
      .key("F7")
      .key("Esc")
      .wait(0.5)
      .key("F7")
      .key("End")
      .wait(0.5)
      .key("F10")
      .key("Enter")
      .key("F7")
      .key("PgUp")
      .key("F7")
      .key("PgUp")
      .wait(0.5)
      .key("F7")
      .key("Esc");
  EXPECT_FALSE(HLP_CONT(Value(3), Value(2), Value(21), Value("..\\CONT2023")));
  ASSERT_EQ(f.shots.size(), 5u);
  const auto row = [&f](std::size_t shot, int r) {
    std::istringstream in(f.shots[shot]);
    std::string line;
    for (int i = 0; i <= r; ++i) std::getline(in, line);
    return line;
  };
  // The menu from row 4, column 54: its title, then its one item.
  EXPECT_NE(row(0, 5).find("Operatii/ cont", 54), std::string::npos) << f.shots[0];
  EXPECT_NE(row(0, 7).find("Vizualizare    Alt V", 54), std::string::npos) << f.shots[0];
  EXPECT_EQ(f.shots[1].find("Operatii/ cont"), std::string::npos) << f.shots[1];
  EXPECT_EQ(f.shots[1].find("CONT BALANTA"), std::string::npos) << f.shots[1];
  EXPECT_NE(f.shots[2].find("Cont: 414"), std::string::npos) << f.shots[2];
  EXPECT_NE(f.shots[3].find("Cont: 411"), std::string::npos) << f.shots[3];
  EXPECT_EQ(f.shots[4].find("CONT BALANTA"), std::string::npos) << f.shots[4];
  EXPECT_EQ(f.console.tones(150), 0);
}

// A value account and a quantity account of one code: the quantity's
// screen reads in stock and movements, with its unit on the second row.
TEST(AccountWindow, AQuantityAccountIsLabelledInStockAndMovements) {
  Window f;
  DatabaseRun run;
  ASSERT_TRUE(OPEN_FDB("P1", false));
  f.console.script().keys("371").wait(0.5).key("Alt+V").key("F7").key("PgDn").key("F7").key("Esc").key("Esc");
  EXPECT_FALSE(HLP_CONT(Value(3), Value(2), Value(21), Value("..\\CONT2023")));
  ASSERT_EQ(f.shots.size(), 2u);
  struct Case {
    const char* unit;
    std::vector<const char*> labels;
    std::vector<const char*> absent;
  };
  const Case cases[] = {
      {"",
       {"Debit", "Credit", "Sold inceput an:", "- rulaj  ", "- total sume", "- sold", "Rulaj curent:",
        "         700.00"},
       {"Intrat", "Stoc", "miscari"}},
      {"BUC",
       {"Intrat", "Iesit", "Stoc inceput an:", "- miscari", "- total miscari", "- stoc", "Miscari curente:"},
       {"Debit", "Sold", "rulaj", "sume"}},
  };
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string& shot = f.shots[i];
    SCOPED_TRACE(shot);
    const std::size_t um = shot.find("Um:   ");
    ASSERT_NE(um, std::string::npos);
    EXPECT_EQ(ui::trim(shot.substr(um + 6, 6)), cases[i].unit);
    for (const char* label : cases[i].labels) EXPECT_NE(shot.find(label), std::string::npos) << label;
    for (const char* label : cases[i].absent) EXPECT_EQ(shot.find(label), std::string::npos) << label;
  }
  // The quantity: 10 at the start, 1 in with the previous months, 5 in and
  // 2 out in March-May, 14 at the end.
  const std::string& q = f.shots[1];
  for (const char* figure : {"          10.00", "           1.00", "          11.00", "           5.00",
                             "           2.00", "          16.00", "          14.00"}) {
    EXPECT_NE(q.find(figure), std::string::npos) << figure;
  }
}

}  // namespace
}  // namespace formula::accounts
