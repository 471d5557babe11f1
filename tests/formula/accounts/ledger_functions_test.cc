#include "formula/accounts/ledger_functions.h"

#include <gtest/gtest.h>

#include "accounts_fixture.h"
#include "formula/accounts/database.h"
#include "formula/accounts/period.h"
#include "formula/calcexpr.h"
#include "xbase/table/table_fixtures.h"

namespace formula::accounts {
namespace {

using testing::balance;
using testing::ymd;

mkdemo::Ledger acceptance_ledger(int year = 2023) {
  mkdemo::Ledger l;
  l.year = year;
  l.accounts = {{"41", "", "Clienti", ' ', true},    {"401", "", "Furnizori", 'P', true},
                {"411", "", "Clienti", 'A', true},   {"412", "", "Inchis", 'A', false},
                {"413", "", "Inchis gol", 'A', false}, {"414", "", "Fara balanta", 'A', true},
                {"415", "", "Avansuri", 'A', true}};
  l.balances = {balance("41", 1000, 200), balance("401", 0, 300),
                balance("411", 1000, 200, {100, 200, 300, 400, 500}, {50, 60, 70, 80, 90}),
                balance("412", 5, 0), balance("413", 0, 0), balance("415", 0, 100)};
  l.postings = {{"4111", "5121", 2, 10000}, {"411", "401", 3, 5000}, {"4111", "5311", 4, 3000},
                {"412", "5121", 2, 700}, {"4111", "5121", 7, 100000}};
  return l;
}

struct Ledger : testing::LedgerFixture {
  Ledger() {
    database("CONT2023", acceptance_ledger());
    period(1, "P1", ymd(2023, 3, 1), ymd(2023, 5, 31), "..\\CONT2023");
    period(2, "P2", ymd(2023, 1, 1), ymd(2023, 7, 31), "..\\CONT2023");
    period(3, "P3", ymd(2023, 6, 1), ymd(2023, 6, 1), "..\\CONT2023");
    cell();
  }
  double calc(const char* formula) {
    cell();
    return CALCEXPR(formula, ResultMode::number).num();
  }
};

// Account functions read through the opened database; a point period
// leaves the period's turnovers empty and the posting sums 0.
TEST(AccountFunctions, ReadTheTrialBalanceOfTheOpenedPeriod) {
  Ledger f;
  DatabaseRun run;
  ASSERT_TRUE(OPEN_FDB("P1", false));
  EXPECT_EQ(f.calc("sfd 411"), 1950);
  EXPECT_EQ(f.calc("rdb 411 + rcr 411"), 1440);
  EXPECT_EQ(f.calc("spd 415"), -100);
  EXPECT_EQ(f.calc("spp 415 + sia 415"), 100);
  EXPECT_EQ(xb::call("SFA", {xb::Value("411")}).num(), 1950);
  ASSERT_TRUE(OPEN_FDB("P3", false));
  EXPECT_EQ(f.calc("rdb 411"), 0);
  EXPECT_EQ(f.calc("rfd 411"), 1500);
  EXPECT_EQ(f.calc("sfd 411"), 1950);
  EXPECT_EQ(f.calc("rul 411 = 5"), 0);
  EXPECT_EQ(f.list(), "");
}

// Posting sums: both codes are prefixes, the months are the period's, a
// condition applies to the total, and an argument that is not a text is
// error 17.
TEST(PostingSums, PrefixesMonthsConditionsAndBadArguments) {
  Ledger f;
  DatabaseRun run;
  ASSERT_TRUE(OPEN_FDB("P1", false));
  EXPECT_EQ(f.calc("rul 411 = 5"), 30);
  EXPECT_EQ(f.calc("rul 4 = 5 + 411 = 40"), 80);
  EXPECT_EQ(f.calc("rul 411 = 5 - 4111 = 53"), 0);
  ASSERT_TRUE(OPEN_FDB("P2", false));
  EXPECT_EQ(f.calc("rul 411 = 5"), 1130);
  EXPECT_EQ(f.calc("rul 411 = 5 daca > 2000"), 0);
  EXPECT_EQ(f.calc("rul 411 = 5121"), 1100);
  EXPECT_EQ(f.list(), "");

  f.cell();
  EXPECT_EQ(xb::call("RUL", {xb::Value(411), xb::Value("5")}).num(), 0);
  EXPECT_EQ(f.xb_error(), 17);
  const xb::Value err = xb::rt().vars.get("ERR");
  ASSERT_EQ(err.arr().size(), 1u);
  EXPECT_EQ(err.arr().at1(1).arr().at1(1).num(), 17);
}

// The account check: errors become the cell's error lines; a closed
// account without amounts and an open one without a trial-balance row give
// 0 silently.
TEST(AccountCheck, ErrorsAreListedOthersGiveZero) {
  struct Case {
    const char* formula;
    double value;
    const char* line;  // the error text of the line, "" for none
  };
  const Case cases[] = {
      {"sfd 999", 0, "CONT INEXISTENT: 999"},
      {"sfd 412", 0, "CONT INCHIS: 412"},
      {"sfd 41", 0, "CONT FARA FUNCTIE: 41"},
      {"sfd 413", 0, ""},
      {"sfd 414", 0, ""},
      {"sid 411 + 999999999999", 1000, "CONT INEXISTENT: 999999999999"},
  };
  Ledger f;
  DatabaseRun run;
  ASSERT_TRUE(OPEN_FDB("P1", false));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(f.calc(c.formula), c.value);
    if (*c.line) {
      EXPECT_EQ(f.list().substr(0, 17 + std::string(c.line).size()),
                "\r\n A001 10   1   " + std::string(c.line));
      EXPECT_EQ(f.xb_error(), 1);
    } else {
      EXPECT_EQ(f.list(), "");
      EXPECT_EQ(f.xb_error(), 0);
    }
  }
}

// Without a period, or once the databases are closed, every function and
// every posting sum gives 0 and records nothing.
TEST(AccountFunctions, NoPeriodOrNoDatabaseGivesZero) {
  Ledger f;
  {
    DatabaseRun run;
    ASSERT_TRUE(OPEN_FDB("P1", false));
    EXPECT_EQ(f.calc("sid 411"), 1000);
  }
  EXPECT_EQ(current_database(), nullptr);
  EXPECT_EQ(f.calc("sid 411 + sfd 999"), 0);
  EXPECT_EQ(f.calc("rul 4 = 5"), 0);
  X_SETPERIOD({}, {});
  EXPECT_EQ(xb::call("SID", {xb::Value("411")}).num(), 0);
  EXPECT_EQ(f.list(), "");
  EXPECT_EQ(f.xb_error(), 0);
}

// OPEN_FDB refusals during a run: each a code-16 line of the error list.
TEST(OpenFdb, RefusalsAreListed) {
  struct Case {
    const char* name;
    std::function<void(Ledger&)> setup;
    const char* line;
  };
  const Case cases[] = {
      {"start on the 15th",
       [](Ledger& f) { f.period(1, "P1", ymd(2023, 3, 15), ymd(2023, 5, 31), "..\\CONT2023"); },
       "Perioada: P1: eroare la definirea perioadei !"},
      {"start after end",
       [](Ledger& f) { f.period(1, "P1", ymd(2023, 6, 1), ymd(2023, 3, 31), "..\\CONT2023"); },
       "Perioada: P1: eroare la definirea perioadei !"},
      {"one date empty", [](Ledger& f) { f.period(1, "P1", {}, ymd(2023, 3, 31), "..\\CONT2023"); },
       "Perioada: P1: eroare la definirea perioadei !"},
      {"two years", [](Ledger& f) { f.period(1, "P1", ymd(2022, 12, 1), ymd(2023, 1, 31), "..\\CONT2023"); },
       "Perioada: P1: eroare la definirea perioadei !"},
      {"database of another year",
       [](Ledger& f) {
         f.database("CONT2022", acceptance_ledger(2022));
         f.period(1, "P1", ymd(2023, 3, 1), ymd(2023, 5, 31), "..\\CONT2022");
       },
       "Perioada: P1. An BD 2022 != an perioada 2023 !"},
      {"no catalog",
       [](Ledger& f) {
         std::filesystem::create_directories(f.dir.path + "/GOL");
         f.period(1, "P1", ymd(2023, 3, 1), ymd(2023, 5, 31), "..\\GOL");
       },
       "Fisierul FILES.DBF negasit in: "},
      {"no archive in the catalog",
       [](Ledger& f) {
         const std::string where = f.database("FARAACM", acceptance_ledger());
         xb::table::UseSpec spec;
         spec.path = where + "/FILES.DBF";
         spec.new_area = true;
         ASSERT_TRUE(xb::table::work_areas().use(spec));
         xb::table::WorkArea& a = xb::table::current_table();
         for (a.go_top(); !a.eof(); a.skip(1)) {
           if (a.get(a.field_index("ALIAS")).str() == "acm ") a.put(a.field_index("ALIAS"), xb::Value("ac  "));
         }
         xb::table::work_areas().close(a.number());
         xb::table::work_areas().select(1);
         f.period(1, "P1", ymd(2023, 3, 1), ymd(2023, 5, 31), "..\\FARAACM");
       },
       "Fisierul arhiva carte mare nedefinit in "},
      {"unknown period", [](Ledger&) {}, "Perioada inexistenta: P9 !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ledger f;
    c.setup(f);
    DatabaseRun run;
    EXPECT_FALSE(OPEN_FDB(std::string(c.name) == "unknown period" ? "P9" : "P1", false));
    EXPECT_NE(f.list().find(std::string("   ") + c.line), std::string::npos) << f.list();
    EXPECT_EQ(f.list().substr(0, 17), "\r\n A001 10   1   ");
    EXPECT_EQ(current_database(), nullptr);
    EXPECT_FALSE(current_period().set);
    EXPECT_EQ(xb::table::work_areas().find(201), nullptr);
  }
}

// A period without dates opens nothing and leaves every function at 0; the
// same database asked for again within a run is not opened again, and is
// outside a run.
TEST(OpenFdb, EmptyPeriodAndReuseWithinARun) {
  Ledger f;
  f.period(4, "P4", {}, {}, "");
  {
    DatabaseRun run;
    EXPECT_TRUE(OPEN_FDB("P4", false));
    EXPECT_EQ(ledger_stats().opens, 0);
    EXPECT_EQ(f.calc("sid 411"), 0);
    EXPECT_EQ(f.calc("rul 4 = 5"), 0);
    EXPECT_EQ(f.list(), "");
    for (const char* p : {"P1", "P2", "P1", "P3"}) EXPECT_TRUE(OPEN_FDB(p, false));
    EXPECT_EQ(ledger_stats().opens, 1);
    EXPECT_EQ(f.calc("rdb 411"), 0);  // P3 is a point period
  }
  std::string path;
  EXPECT_TRUE(OPEN_FDB("P1", true, &path));
  EXPECT_TRUE(OPEN_FDB("P2", true, &path));
  EXPECT_EQ(ledger_stats().opens, 3);
  EXPECT_EQ(path.substr(path.size() - 10), "/CONT2023/");
  close_databases();
}

// A chart index entry that points at a record of another account ends the
// program with code 1.
TEST(AccountCheck, DamagedChartIndexEndsTheProgram) {
  Ledger f;
  DatabaseRun run;
  ASSERT_TRUE(OPEN_FDB("P1", false));
  // Record 3 (411) becomes 499 on disk, behind its index.
  const std::string chart = f.dir.path + "/CONT2023/PLANCONT.DBF";
  xb::testing::write_behind(chart, 3, "CONT", "499");
  for (int n = 1; n <= 300; ++n) {
    if (xb::table::work_areas().find(n) && xb::table::work_areas().find(n)->path().find("PLANCONT") != std::string::npos)
      xb::table::work_areas().find(n)->dbf().drop_cache();
  }
  xb::rt().vars.declare_private("APELBAT", xb::Value(true));
  EXPECT_EQ(ui::testing::exit_code_of([&] { f.calc("sfd 411"); }), 1);
  EXPECT_NE(f.console.console().find("Indecsii fisierului cont distrusi !"), std::string::npos);
}

}  // namespace
}  // namespace formula::accounts
