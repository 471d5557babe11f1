/*
 * Runs the operations and revaluation loads against a loopback bank and a real CSCH table, then
 * compares the log lines and the stored rows. Each test builds a BankRun, may replace the files
 * served, loads a year into the cache, seeds rows and calls the run body with write_rate_row as
 * its writer. An operations rate for a day is the one published on the banking day before; a
 * revaluation rate is the one published on the month's last banking day. Repeating a run must log
 * nothing, which shows that stored rates read back equal to the bank's.
 */
#include "reference/rates/bnr_runs.h"

#include <gtest/gtest.h>

#include "framework/services/service_fixture.h"
#include "reference/rates/bnr_cache.h"
#include "reference/rates/bnr_fixture.h"
#include "reference/rates/rates_fixture.h"
#include "reference/rates/rates_table.h"
#include "xbase/blanks.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/dbf.h"

namespace reference {
namespace {

using testing::BnrServer;

using testing::ymd;

// 2024 up to 12 January: EUR 4.9742 until the 8th, 4.9750 from the 9th;
// XAU 312.4567 every day.
std::string steady_year() {
  std::string body;
  for (xb::Date d : testing::bnr_banking_days(ymd(2024, 1, 1), ymd(2024, 1, 12))) {
    std::string cube = "<Cube date=\"" + services::H_DTOC(d, "aaaa-ll-zz") + "\"><Rate currency=\"EUR\">";
    cube.append(d >= ymd(2024, 1, 9) ? "4.9750" : "4.9742").append("</Rate><Rate currency=\"XAU\">312.4567</Rate></Cube>");
    // Days are walked oldest first and each Cube is put in front, which leaves the newest first,
    // as the bank writes them.
    body.insert(0, cube);
  }
  return "<DataSet xmlns=\"" + std::string(kBankNamespace) +
         "\"><Header><PublishingDate>2024-01-12</PublishingDate></Header><Body>" + body + "</Body></DataSet>";
}

// A runtime with the bank on a loopback server and CSCH open in area 10.
struct BankRun {
  // The state's parameters hold the server's addresses, so the server member must be declared, and
  // so built, before the state.
  explicit BankRun(bool narrow = false) : state(server.parameters()) {
    testing::short_bank_waits();
    // Default files; a test that wants others must replace them before it loads the year.
    server.put_latest(testing::make_bnr_latest(ymd(2024, 1, 12)));
    server.put_year(2024, testing::make_bnr_year(2024, ymd(2024, 1, 12)));
    server.put_year(2023, testing::make_bnr_year(2023));
    server.put_year(2022, testing::make_bnr_year(2022));
    if (narrow) {
      // An older table: rates N(9,6), two integer digits.
      std::vector<xb::dbf::Field> fields = rates_fields();
      // Nine places with six decimals end at 99.999999, so XAU at 312.4567 does not fit while EUR
      // does.
      fields[2].length = fields[3].length = 9;
      EXPECT_TRUE(create_rates_table(dir.path));
      EXPECT_TRUE(xb::table::create_table(dir.path + "/CSCH.DBF", fields));
    } else {
      EXPECT_TRUE(create_rates_table(dir.path));
    }
    xb::table::work_areas().select(10);
    EXPECT_TRUE(testing::use_rates_table(dir.path));
    // CSCH.DBF was written a second time after create_rates_table, so the index is rebuilt to
    // match the narrow table.
    if (narrow) xb::table::aliased_table(kRatesAlias).reindex();
  }
  static std::uint32_t add(const std::string& c, const std::string& day, double rate, double rev = 0) {
    return testing::RatesTable::add(c, day, rate, rev);
  }
  // "CUR/aaaallzz CURS CURSREV NB_UPD" of every row, in the table's order 1.
  static std::vector<std::string> rows() {
    // Order 1 lists by currency and, within one, newest day first; the expected lists rely on it.
    // The order and the record pointer stay changed afterwards.
    xb::table::WorkArea& a = xb::table::aliased_table(kRatesAlias);
    a.set_order(1);
    std::vector<std::string> out;
    for (a.go_top(); !a.eof(); a.skip(1)) {
      if (a.deleted()) continue;  // a row whose write failed is deleted
      out.push_back(std::string(a.raw(a.field_index("MONEDA"))) + "/" + xb::dtos(a.get(a.field_index("DATAC")).date()) +
                    " " + xb::trim(xb::str_number(a.get(a.field_index("CURS")).number(), 12, 6)) + " " +
                    xb::trim(xb::str_number(a.get(a.field_index("CURSREV")).number(), 12, 6)) + " " +
                    xb::trim(xb::str_number(a.get(a.field_index("NB_UPD")).number())));
    }
    return out;
  }

  services::testing::ServiceRuntime t;
  BnrServer server;
  services::testing::StateDir state;
  xb::testing::TempDir dir;
};

// EUR on the 8th and 9th takes 4.9742, already held since the 3rd, so no row is added. The 10th
// takes the 4.9750 published on the 9th and gets a row; the typed 4.9 on the 11th is corrected;
// the 12th then equals the 11th. XAU has no earlier row, so its first day is added and the later
// equal days are not.
TEST(BankRuns, OperationsRunAddsTheChangesAndCorrectsTypedRows) {
  BankRun run;
  run.server.put_year(2024, steady_year());
  run.server.put_latest(steady_year());  // its first Cube is the 12th
  ASSERT_TRUE(H_INITBNRCURS(xb::Value(2024)).loaded);
  BankRun::add("EUR", "20240103", 4.9742);  // the rate the bank publishes until the 8th
  BankRun::add("EUR", "20240111", 4.9);     // typed with another rate
  RunLog log;
  operations_run_body({"EUR", "XAU", "GBP"}, ymd(2024, 1, 8), ymd(2024, 1, 12), "Preluare", log, write_rate_row);
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "    EUR/10.01.2024:Adaugare curs de operatie  4.975000",
                           "*   EUR/11.01.2024:Modificare curs de operatie    din  4.900000 in  4.975000",
                           "    XAU/08.01.2024:Adaugare curs de operatie 312.456700",  // wider than STR(x,9,6), no asterisks
                           "*** GBP/08.01.2024:GBP absenta in 05.01.2024!",
                           "*** GBP/09.01.2024:GBP absenta in 08.01.2024!",
                           "*** GBP/10.01.2024:GBP absenta in 09.01.2024!",
                           "*** GBP/11.01.2024:GBP absenta in 10.01.2024!",
                           "*** GBP/12.01.2024:GBP absenta in 11.01.2024!",
                       }));
  // The five GBP lines, one for each banking day from the 8th to the 12th, are the errors; the
  // corrected row is the warning. Plain additions count as neither.
  EXPECT_EQ(log.errors, 5);
  EXPECT_EQ(log.warnings, 1);
  // The last number is NB_UPD: 1 on the corrected row, 0 on the added ones.
  EXPECT_EQ(BankRun::rows(), (std::vector<std::string>{"EUR/20240111 4.975000 0.000000 1", "EUR/20240110 4.975000 0.000000 0",
                                                       "EUR/20240103 4.974200 0.000000 0",
                                                       "XAU/20240108 312.456700 0.000000 0"}));
  // Run again: the rows as written read back equal, so nothing is logged.
  RunLog again;
  // GBP is left out here, since its missing rates would be logged again.
  operations_run_body({"EUR", "XAU"}, ymd(2024, 1, 8), ymd(2024, 1, 12), "Preluare", again, write_rate_row);
  EXPECT_TRUE(again.lines.empty());
  EXPECT_EQ(BankRun::rows().size(), 4u);
  // A day after the last publication + 1 is an error line; the run goes on.
  RunLog late;
  // The 13th is the last publication plus one day and takes the rate of the 12th, equal to the
  // stored one, so it logs nothing; the 14th is past the limit.
  operations_run_body({"EUR"}, ymd(2024, 1, 13), ymd(2024, 1, 14), "Preluare", late, write_rate_row);
  EXPECT_EQ(late.lines, (std::vector<std::string>{"*** EUR/14.01.2024:Data 14.01.2024 > ultima publicare+1 zile!"}));
}

TEST(BankRuns, RevaluationRunSetsTheLastBankingDayAndClearsTheOthers) {
  BankRun run;
  ASSERT_TRUE(H_INITBNRCURS(xb::Value(2023)).loaded);
  // The 14th is not the month's last banking day, so its revaluation rate goes to 0 and its
  // operations rate becomes the one published on the 13th.
  BankRun::add("EUR", "20231214", 4.9, 4.95);
  BankRun::add("EUR", "20231228", 0, 4.97);  // revaluation only: left as it is, also on a re-run
  const auto bank = [](int m, int d) {
    return xb::trim(xb::str_number({testing::bnr_expected_rate("EUR", ymd(2023, m, d)), 0, 0}, 12, 6));
  };
  const auto line_rate = [](int m, int d) { return log_rate(testing::bnr_expected_rate("EUR", ymd(2023, m, d))); };
  RunLog log;
  revaluation_run_body({"EUR"}, "2023.12", "2023.12", "Preluare reev", log, write_rate_row);
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "*   EUR/14.12.2023:Modificare curs de reevaluare din  4.950000 in  0.000000",
                           "*   EUR/14.12.2023:Modificare curs de operatie   din  4.900000 in " + line_rate(12, 13),
                           "    EUR/29.12.2023:Adaugare   curs de reevaluare " + line_rate(12, 29) +
                               ", curs de operatie " + line_rate(12, 28),
                       }));
  // The row of the 14th has two log lines but NB_UPD 1: both fields change in one update.
  EXPECT_EQ(BankRun::rows(), (std::vector<std::string>{"EUR/20231229 " + bank(12, 28) + " " + bank(12, 29) + " 0",
                                                       "EUR/20231228 0.000000 4.970000 0",
                                                       "EUR/20231214 " + bank(12, 13) + " 0.000000 1"}));
  RunLog again;
  revaluation_run_body({"EUR"}, "2023.12", "2023.12", "Preluare reev", again, write_rate_row);
  EXPECT_TRUE(again.lines.empty());
  // November: 30 November is a holiday, the 29th answers; a month of another year is an error line.
  RunLog more;
  revaluation_run_body({"EUR"}, "2023.11", "2023.11", "Preluare reev", more, write_rate_row);
  ASSERT_EQ(more.lines.size(), 1u);
  // The 24 characters reach into the word for an addition, so the day and the action are checked
  // but not the rates.
  EXPECT_EQ(more.lines[0].substr(0, 24), "    EUR/29.11.2023:Adaug");
}

TEST(BankRuns, ARateTooWideForAnOlderTableIsLoggedAndTheRunGoesOn) {
  BankRun run(/*narrow=*/true);
  run.server.put_year(2024, steady_year());
  ASSERT_TRUE(H_INITBNRCURS(xb::Value(2024)).loaded);
  RunLog log;
  // XAU comes first so that its failed write precedes EUR, whose row then proves that the run went
  // on.
  operations_run_body({"XAU", "EUR"}, ymd(2024, 1, 8), ymd(2024, 1, 8), "Preluare", log, write_rate_row);
  // The addition is logged before the write is tried, so a failure shows as two lines, the second
  // marked with three asterisks.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"    XAU/08.01.2024:Adaugare curs de operatie 312.456700",
                                                 "*** XAU/08.01.2024:Adaugare nereusita",
                                                 "    EUR/08.01.2024:Adaugare curs de operatie  4.974200"}));
  // The failed XAU row is left deleted in the table and rows() skips it.
  EXPECT_EQ(BankRun::rows(), (std::vector<std::string>{"EUR/20240108 4.974200 0.000000 0"}));
}

}  // namespace
}  // namespace reference
