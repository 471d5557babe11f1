// The bank runs' frames on the headless screen against a loopback server:
// the form, the load, the question, the rows written and the log file with
// its header; and the helpers of the currency list and the period checks.
#include "reference/rates/bnr_frames.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "framework/services/station.h"
#include "framework/services/table_access.h"
#include "reference/rates/bnr_fixture.h"
#include "reference/rates/bnr_runs.h"
#include "reference/rates/rates_screen_fixture.h"

namespace reference {
namespace {

using testing::RatesScreen;
using testing::ymd;
using xb::Value;

std::vector<std::string> log_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

std::string bank_parameters(const testing::BnrServer& server) {
  return "BNRLINKULT = \"" + server.url("/nbrfxrates.xml") + "\"\r\nBNRLINKAN = \"" +
         server.url("/years/nbrfxratesaaaa.xml") + "\"\r\n";
}

TEST(BankRunFrames, CurrencyListAndPeriodChecks) {
  EXPECT_EQ(listed_currencies("eur,USD,EUR,    XAU,"), (std::vector<std::string>{"EUR", "USD", "XAU"}));
  EXPECT_EQ(currency_list_text({"EUR", "USD"}), "EUR,USD," + std::string(32, ' '));
  struct Case {
    xb::Date start, end;
    const char* error;
  };
  const Case days[] = {{ymd(2024, 1, 8), ymd(2024, 1, 10), ""},
                       {ymd(2024, 1, 10), ymd(2024, 1, 8), "Data inceput > Data sfarsit!"},
                       {ymd(2023, 12, 28), ymd(2024, 1, 3), "Date din ani diferiti !"},
                       {{}, ymd(2024, 1, 3), "Data incorecta !"}};
  for (const Case& c : days) EXPECT_EQ(operations_period_error(c.start, c.end), c.error);
  EXPECT_EQ(revaluation_period_error("2024.01", "2024.03"), "");
  EXPECT_EQ(revaluation_period_error("2024.03", "2024.01"), "Perioada inceput > Perioada sfarsit!");
  EXPECT_EQ(revaluation_period_error("2023.12", "2024.01"), "Perioade din ani diferiti !");
  EXPECT_EQ(revaluation_period_error("2024.13", "2024.12"), "Perioada incorecta !");
  EXPECT_EQ(revaluation_period_error("2024-01", "2024.02"), "Perioada incorecta !");

  RatesScreen s;
  s.rows({{"USD", "20231001", 4.6, 0}, {"EUR", "20231215", 4.97, 0}, {"XAU", "20240110", 300, 0},
          {"EUR", "20240110", 4.98, 0}});
  services::TableUse use;
  ASSERT_TRUE(use.open(Value(xb::make_array({Value("csch"), Value("dict")}))));
  // Walking back from the newest row by date, within 60 days of it: USD is
  // older.
  EXPECT_EQ(default_currency_list(), "XAU,EUR," + std::string(32, ' '));
  EXPECT_EQ(currency_list_error("EUR,XAU,"), "");
  EXPECT_EQ(currency_list_error("EUR,XYZ,"), "Lista monede incorecta !");
  EXPECT_EQ(currency_list_error(std::string(40, ' ')), "Lista monede incorecta !");
}

TEST(BankRunFrames, OperationsRunAddsTheChangesAndLogsThem) {
  testing::BnrServer server;
  server.put_latest(testing::make_bnr_latest(ymd(2024, 1, 12)));
  server.put_year(2024, testing::make_bnr_year(2024, ymd(2024, 1, 12)));
  server.put_year(2023, testing::make_bnr_year(2023));
  RatesScreen s(bank_parameters(server));
  testing::short_bank_waits();
  // The table holds the rate that holds on the 8th (published on the 5th).
  const double fifth = testing::bnr_expected_rate("EUR", ymd(2024, 1, 5));
  s.rows({{"EUR", "20240105", fifth, 0}});
  s.keys("Ctrl+Y\n\"08012024\"\nEnter\nCtrl+Y\n\"10012024\"\nEnter\nCtrl+Y\n\"EUR,\"\nEnter\n\"D\"\nEnter\nEsc\n");
  {
    services::TableUse use;
    ASSERT_TRUE(use.open(Value(xb::make_array({Value("csch"), Value("dict")}))));
    EXPECT_TRUE(CSCH_BNROPE());
  }
  const double eighth = testing::bnr_expected_rate("EUR", ymd(2024, 1, 8));
  const double ninth = testing::bnr_expected_rate("EUR", ymd(2024, 1, 9));
  const std::vector<RatesScreen::Stored> want = {{"EUR", "20240110", "   ", ninth, 0},
                                                 {"EUR", "20240109", "   ", eighth, 0},
                                                 {"EUR", "20240105", "   ", fifth, 0}};
  EXPECT_EQ(s.stored(), want);
  const std::vector<std::string> lines = log_lines(s.dir.path + "/TMP/BNROPE" + services::H_STATID() + ".TXT");
  ASSERT_GE(lines.size(), 15u);
  const std::string dashes(90, '-');
  EXPECT_EQ(lines[0], "Preluare cursuri pentru operatii de la BNR");
  EXPECT_EQ(lines[1], dashes);
  EXPECT_EQ(lines[2].substr(0, 24), "        Data:11.01.2024 ");
  EXPECT_EQ(lines[3], "      Statia:" + services::H_STATID());
  EXPECT_EQ(lines[6], "    Perioada:08.01.2024-10.01.2024");
  EXPECT_EQ(lines[7], "      Monede:EUR," + std::string(36, ' '));
  EXPECT_EQ(lines[9], " Prima zi admisa:01.01.2010");
  EXPECT_EQ(lines[10], "Ultima zi admisa:13.01.2024 ultima zi bancara (12.01.2024)");
  EXPECT_EQ(lines[11], dashes);
  EXPECT_EQ(lines[12], "    EUR/09.01.2024:Adaugare curs de operatie " + log_rate(eighth));
  EXPECT_EQ(lines[13], "    EUR/10.01.2024:Adaugare curs de operatie " + log_rate(ninth));
  EXPECT_EQ(lines[14], dashes);  // no errors or warnings: no counts
}

TEST(BankRunFrames, ALoadErrorKeepsTheFormAndWritesNothing) {
  testing::BnrServer server;
  server.put_latest(testing::make_bnr_latest(ymd(2024, 1, 12)));
  RatesScreen s(bank_parameters(server));
  testing::short_bank_waits();
  s.keys("Ctrl+Y\n\"08012024\"\nEnter\nCtrl+Y\n\"10012024\"\nEnter\nCtrl+Y\n\"EUR,\"\nEnter\n");
  services::TableUse use;
  ASSERT_TRUE(use.open(Value(xb::make_array({Value("csch"), Value("dict")}))));
  const std::string screen = s.screen_when_waiting([] { CSCH_BNROPE(); });
  EXPECT_NE(screen.find("Eroare acces(" + server.url("/years/nbrfxrates2024.xml") + ") !"), std::string::npos)
      << screen;
  use.close();
  EXPECT_TRUE(s.stored().empty());
}

// The revaluation run through its frame: F1 on the start offers the 24
// months before the current one (today 2024-01-11), newest first, and
// types the one chosen; the run over 2023.11-2023.12 takes each month's
// last banking day (30 November a holiday: the 29th; December the 29th)
// with the operations rate of the banking day before, clears the other rows
// of the month, and logs it to the sixth decimal. A second run changes
// nothing and logs no body lines.
TEST(BankRunFrames, RevaluationRunTakesTheLastBankingDayOfEachMonth) {
  {
    RatesScreen s;
    services::TableUse use;
    ASSERT_TRUE(use.open(Value(xb::make_array({Value("csch"), Value("dict")}))));
    s.keys("F1\nEnd\n");
    const std::string screen = s.screen_when_waiting([] { CSCH_BNRREV(); });
    EXPECT_NE(screen.find("   Perioada   "), std::string::npos) << screen;
    EXPECT_NE(screen.find("2022.01"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("2021.12"), std::string::npos) << screen;
  }
  testing::BnrServer server;
  server.put_latest(testing::make_bnr_latest(ymd(2024, 1, 12)));
  server.put_year(2023, testing::make_bnr_year(2023));
  server.put_year(2022, testing::make_bnr_year(2022));
  RatesScreen s(bank_parameters(server));
  testing::short_bank_waits();
  auto rate = [](int m, int d) { return testing::bnr_expected_rate("EUR", ymd(2023, m, d)); };
  s.rows({{"EUR", "20231115", 4.9, 4.95}, {"EUR", "20231229", rate(12, 28), 0}});
  const std::string file = s.dir.path + "/TMP/BNRREV" + services::H_STATID() + ".TXT";
  const std::string dashes(90, '-');
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    // Start: F1, the second month offered; end: the default, the month
    // before the current one.
    s.keys("F1\nDown\nEnter\nEnter\nCtrl+Y\n\"EUR,\"\nEnter\n\"D\"\nEnter\nEsc\n");
    {
      services::TableUse use;
      ASSERT_TRUE(use.open(Value(xb::make_array({Value("csch"), Value("dict")}))));
      EXPECT_TRUE(CSCH_BNRREV());
    }
    const std::vector<RatesScreen::Stored> want = {{"EUR", "20231229", "   ", rate(12, 28), rate(12, 29)},
                                                   {"EUR", "20231129", "   ", rate(11, 28), rate(11, 29)},
                                                   {"EUR", "20231115", "   ", rate(11, 14), 0}};
    EXPECT_EQ(s.stored(), want);
    const std::vector<std::string> lines = log_lines(file);
    ASSERT_GE(lines.size(), 13u);
    EXPECT_EQ(lines[0], "Preluare cursuri pentru reevaluare de la BNR");
    EXPECT_EQ(lines[6], "    Perioada:2023.11-2023.12");
    EXPECT_EQ(lines[9], " Prima luna admisa:2010.01");
    EXPECT_EQ(lines[10], "Ultima luna admisa:2023.12 ultima zi bancara (12.01.2024)");
    EXPECT_EQ(lines[11], dashes);
    const std::vector<std::string> body(lines.begin() + 12, lines.end());
    if (pass == 1) {
      const std::vector<std::string> expected = {
          "*   EUR/15.11.2023:Modificare curs de reevaluare din  4.950000 in  0.000000",
          "*   EUR/15.11.2023:Modificare curs de operatie   din  4.900000 in " + log_rate(rate(11, 14)),
          "    EUR/29.11.2023:Adaugare   curs de reevaluare " + log_rate(rate(11, 29)) + ", curs de operatie " +
              log_rate(rate(11, 28)),
          "    EUR/29.12.2023:Modificare curs de reevaluare din  0.000000 in " + log_rate(rate(12, 29)),
          dashes,
          "Numar erori:    0, numar atentionari:    2",
          "\x1A"};  // the text file's end mark
      EXPECT_EQ(body, expected);
    } else {
      EXPECT_EQ(body, (std::vector<std::string>{dashes, "\x1A"}));
    }
  }
}

}  // namespace
}  // namespace reference
