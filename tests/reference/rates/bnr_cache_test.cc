/*
 * Checks the bank rate lookups end to end against a loopback server that serves generated rate
 * files. A test prepares the server, loads one year with H_INITBNRCURS, then asks H_GETBNRCURS for
 * a day or H_GETBNRREEV for a month and compares rate, publication date and error text with what
 * the generated files hold. The load has to come first, because the lookups read the cache it
 * fills and answer with an error while that is empty. Later tests cover failed loads, failing
 * servers, the stored-expression forms and the wget back-end.
 */
#include "reference/rates/bnr_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>

#include "framework/services/service_fixture.h"
#include "platform/workstation.h"
#include "reference/rates/bnr_fixture.h"
#include "reference/rates/rates_register.h"
#include "support/loopback.h"
#include "xbase/compile.h"

namespace reference {
namespace {

using testing::bnr_expected_rate;
using testing::BnrServer;

using testing::ymd;

// A runtime whose parameters point at a loopback server holding the latest
// file published on `published`, that year's file up to it, and the whole
// files of the three years before.
struct BankYears {
  // The parameters have to name the loopback server's address, so state is built from server. The
  // extra text is passed on to the parameters, which lets a test add its own BNRDATAMIN line.
  explicit BankYears(xb::Date published, const std::string& extra_parameters = "")
      : state(server.parameters(extra_parameters)) {
    testing::short_bank_waits();
    server.put_latest(testing::make_bnr_latest(published));
    server.put_year(published.year(), testing::make_bnr_year(published.year(), published));
    // The loop stops before the published year, whose file was put above and ends at the
    // publication day. For 12 January 2024 it puts 2021, 2022 and 2023. Loading a year also reads
    // the file of the year before, since the first days of January need December's rates.
    for (int y = published.year() - 3; y < published.year(); ++y) server.put_year(y, testing::make_bnr_year(y));
  }
  // Has to spell the address exactly as the loader does, because the expected error texts quote it
  // whole.
  std::string year_url(int year) const { return server.url("/years/nbrfxrates" + std::to_string(year) + ".xml"); }

  // Members are initialised in this order, whatever the constructor's list says. server has to
  // stay above state, which takes its parameters from it.
  services::testing::ServiceRuntime t;
  BnrServer server;
  services::testing::StateDir state;
};

// Every currency's answer for the day comes from `from`.
void expect_rates_from(xb::Date day, xb::Date from, const std::string& where) {
  // The rate is compared exactly, without a tolerance, so a lookup that answers from a
  // neighbouring day fails here unless both days carry the same rate.
  for (const std::string currency : testing::kBnrCurrencies) {
    const BankRate got = H_GETBNRCURS(xb::Value(day), xb::Value(currency));
    EXPECT_EQ(got.error, "") << where << " " << currency;
    EXPECT_EQ(got.published, from) << where << " " << currency;
    EXPECT_EQ(got.rate, bnr_expected_rate(currency, from)) << where << " " << currency;
  }
}

// The rate of a day is the one published last before it, never on it: 12 January gives 11 January
// although the 12th is published. Hence the 13th can still be answered and the 14th cannot. For 2
// January the search passes the 1st and the weekend of 30-31 December and stops at Friday the
// 29th, yet asking for 29 December itself is refused, as only days of the loaded year are
// admitted.
TEST(BankCache, OperationsRateOfADay) {
  const struct {
    xb::Date published;
    int year;
    xb::Date day;
    xb::Date from;      // empty: the error answers
    const char* error;
  } cases[] = {
      {ymd(2024, 1, 12), 2024, ymd(2024, 1, 8), ymd(2024, 1, 5), ""},     // a Monday: the Friday before
      {ymd(2024, 1, 12), 2024, ymd(2024, 1, 3), ymd(2023, 12, 29), ""},   // the previous year's file
      {ymd(2024, 1, 12), 2024, ymd(2024, 1, 2), ymd(2023, 12, 29), ""},   // a holiday
      {ymd(2024, 1, 12), 2024, ymd(2024, 1, 1), ymd(2023, 12, 29), ""},
      {ymd(2024, 1, 12), 2024, ymd(2024, 1, 12), ymd(2024, 1, 11), ""},
      {ymd(2024, 1, 12), 2024, ymd(2024, 1, 13), ymd(2024, 1, 12), ""},   // the day after the last publication
      {ymd(2024, 1, 12), 2024, ymd(2024, 1, 14), {}, "Data 14.01.2024 > ultima publicare+1 zile!"},
      {ymd(2024, 1, 12), 2023, ymd(2023, 12, 27), ymd(2023, 12, 22), ""},  // after Christmas
      {ymd(2024, 1, 12), 2024, ymd(2023, 12, 29), {}, "An 29.12.2023 # anul initializat:2024 !"},
      {ymd(2024, 7, 15), 2024, ymd(2024, 5, 7), ymd(2024, 5, 2), ""},  // after 1 May, Good Friday, Easter Monday
      {ymd(2024, 7, 15), 2024, ymd(2024, 6, 25), ymd(2024, 6, 21), ""},  // after Whit Monday, 24 June
  };
  for (const auto& c : cases) {
    BankYears bank(c.published);
    const std::string where = services::H_DTOC(c.day, "zz.ll.aaaa");
    ASSERT_TRUE(H_INITBNRCURS(xb::Value(c.year)).loaded) << where;
    // An empty from marks a refused day. One currency is enough there, and a refusal has to give
    // rate 0 and an empty publication date along with its text.
    if (c.from.empty()) {
      const BankRate got = H_GETBNRCURS(xb::Value(c.day), xb::Value("EUR"));
      EXPECT_EQ(got.error, c.error) << where;
      EXPECT_EQ(got.rate, 0) << where;
      EXPECT_TRUE(got.published.empty()) << where;
    } else {
      expect_rates_from(c.day, c.from, where);
    }
  }
}

// The rate of a month is that of its last published day, and here the day itself counts: November
// 2023 gives the 29th, as the 30th is a holiday. The month must lie wholly before the month of the
// last publication, so with 15 July published, 2024.07 is refused although it already has rates,
// and 2024.06 is the latest one answered.
TEST(BankCache, RevaluationRateOfAMonth) {
  const struct {
    xb::Date published;
    int year;
    const char* month;
    xb::Date from;
    const char* error;
  } cases[] = {
      {ymd(2024, 1, 12), 2023, "2023.11", ymd(2023, 11, 29), ""},  // 30 November a holiday
      {ymd(2024, 1, 12), 2023, "2023.12", ymd(2023, 12, 29), ""},
      {ymd(2024, 7, 15), 2024, "2024.03", ymd(2024, 3, 29), ""},   // Friday the 29th
      {ymd(2024, 7, 15), 2024, "2024.06", ymd(2024, 6, 28), ""},   // Friday the 28th
      {ymd(2024, 7, 15), 2024, "2024.02", ymd(2024, 2, 29), ""},
      {ymd(2024, 7, 15), 2024, "2024.07", {}, "Luna 2024.07 >= luna ultimei publicari:2024.07 !"},
      {ymd(2024, 7, 15), 2024, "2024.08", {}, "Luna 2024.08 >= luna ultimei publicari:2024.07 !"},
      {ymd(2024, 7, 15), 2024, "2023.12", {}, "An 2023.12 # anul initializat:2024 !"},
      {ymd(2024, 7, 15), 2024, "2024.13", {}, "Parametrii incorecti !"},
      {ymd(2024, 7, 15), 2024, "2024-03", {}, "Parametrii incorecti !"},
      {ymd(2024, 7, 15), 2024, "", {}, "Parametrii incorecti !"},
  };
  for (const auto& c : cases) {
    BankYears bank(c.published);
    ASSERT_TRUE(H_INITBNRCURS(xb::Value(c.year)).loaded) << c.month;
    SCOPED_TRACE(c.month);
    for (const std::string currency : testing::kBnrCurrencies) {
      const BankRate got = H_GETBNRREEV(xb::Value(c.month), xb::Value(currency));
      EXPECT_EQ(got.error, c.error) << c.month;
      EXPECT_EQ(got.published, c.from) << c.month;
      // Refused months have no source day, so 0 is expected without asking the fixture for the
      // rate of an empty date.
      EXPECT_EQ(got.rate, c.from.empty() ? 0 : bnr_expected_rate(currency, c.from)) << c.month;
    }
  }
}

// The minimum is a date, but months are compared with its month: 10 February refuses 2024.01 and
// names 2024.02. A text value or an empty date leaves the minimum at 1 January 2010, and January
// is then answered without error.
TEST(BankCache, TheFirstAdmittedDateFromTheParameters) {
  const struct {
    const char* parameter;
    xb::Date first;
    const char* january;  // the answer for 2024.01
  } cases[] = {
      {"BNRDATAMIN = STOD(\"20240210\")", ymd(2024, 2, 10), "Luna 2024.01 < luna datei minime:2024.02 !"},
      {"BNRDATAMIN = \"20240210\"", ymd(2010, 1, 1), ""},  // not a date: the held value stays
      {"BNRDATAMIN = CTOD(\"\")", ymd(2010, 1, 1), ""},
  };
  for (const auto& c : cases) {
    BankYears bank(ymd(2024, 7, 15), std::string(c.parameter) + "\r\n");
    const BankLoad load = H_INITBNRCURS(xb::Value(2024));
    ASSERT_TRUE(load.loaded) << c.parameter;
    EXPECT_EQ(load.first_date, c.first) << c.parameter;
    EXPECT_EQ(H_GETBNRREEV(xb::Value("2024.01"), xb::Value("EUR")).error, c.january) << c.parameter;
  }
}

TEST(BankCache, GapsZeroRatesAndMissingCurrencies) {
  BankYears bank(ymd(2024, 7, 15), "BNRDATAMIN = STOD(\"20240105\")\r\n");
  // 2024 without 3-8 January nor any day of February; 9 January has EUR 0 and no XAU.
  std::vector<xb::Date> days;
  for (xb::Date d : testing::bnr_banking_days(ymd(2024, 1, 1), ymd(2024, 7, 15))) {
    // 9 January is left out here because a hand-written Cube for it is added below; otherwise the
    // file would hold that day twice.
    if ((d >= ymd(2024, 1, 3) && d <= ymd(2024, 1, 8)) || d.month() == 2 || d == ymd(2024, 1, 9)) continue;
    days.push_back(d);
  }
  std::string file = testing::make_bnr_file(ymd(2024, 7, 15), days);
  const std::string odd_day =
      "<Cube date=\"2024-01-09\"><Rate currency=\"EUR\">0</Rate><Rate currency=\"USD\">4.5</Rate></Cube>";
  // The added day lands at the end of the body, after later dates, so the lookups below also show
  // that the Cubes need not be in date order.
  file.insert(file.find("</Body>"), odd_day);
  // Replaces the full 2024 file put by the constructor, so it has to come before the load.
  bank.server.put_year(2024, file);
  ASSERT_TRUE(H_INITBNRCURS(xb::Value(2024)).loaded);
  // 10 January takes its rate from 9 January. Once that day is found, a zero or missing currency
  // ends in an error; the search does not go on to an earlier day. 4 January is stopped sooner, by
  // the minimum date of the 5th.
  const struct {
    const char* day;
    const char* currency;
    const char* error;
  } cases[] = {
      {"20240104", "EUR", "Data 04.01.2024 < data minima:05.01.2024 !"},
      {"20240110", "EUR", "EUR in 09.01.2024 are curs 0!"},
      {"20240110", "XAU", "XAU absenta in 09.01.2024!"},
      {"20240110", "GBP", "GBP absenta in 09.01.2024!"},
  };
  for (const auto& c : cases) {
    const BankRate got = H_GETBNRCURS(xb::Value(xb::stod(c.day)), xb::Value(c.currency));
    EXPECT_EQ(got.error, c.error) << c.day << c.currency;
    EXPECT_EQ(got.rate, 0) << c.day << c.currency;
  }
  EXPECT_EQ(H_GETBNRCURS(xb::Value(ymd(2024, 1, 10)), xb::Value("USD")).rate, 4.5);
  // Six absent days before 5 March: 27 February .. 4 March, with 26 February absent too.
  EXPECT_EQ(H_GETBNRCURS(xb::Value(ymd(2024, 3, 5)), xb::Value("EUR")).error, "");  // 4 March present
  // From 1 March the search goes back over 29, 28, 27, 26, 25 and 24 February, finds none of these
  // six days and gives up, naming the range, instead of reaching back to 31 January.
  EXPECT_EQ(H_GETBNRCURS(xb::Value(ymd(2024, 3, 1)), xb::Value("EUR")).error,
            "Date absente(24.02.2024-29.02.2024), incoerenta structura cursuri!");
  // A month without any day never takes a day of the month before.
  EXPECT_EQ(H_GETBNRREEV(xb::Value("2024.02"), xb::Value("EUR")).error,
            "Date absente(2024.02), incoerenta structura cursuri!");
  // The gap early in January does no harm, because only the month's last published day is needed.
  EXPECT_EQ(H_GETBNRREEV(xb::Value("2024.01"), xb::Value("EUR")).published, ymd(2024, 1, 31));
}

TEST(BankCache, LoadOrderAndTheFirstFileWins) {
  BankYears bank(ymd(2024, 1, 12));
  // The latest file says otherwise for 12 January, the 2024 file for 29 December.
  std::string latest = testing::make_bnr_latest(ymd(2024, 1, 12));
  // The 6 is the length of the rate text replaced, the same as that of 5.1234, so the markup
  // around it stays whole.
  latest.replace(latest.find(testing::bnr_rate_text("EUR", ymd(2024, 1, 12))), 6, "5.1234");
  bank.server.put_latest(latest);
  std::string year = testing::make_bnr_year(2024, ymd(2024, 1, 12));
  year.insert(year.find("</Body>"), "<Cube date=\"2023-12-29\"><Rate currency=\"EUR\">5.5555</Rate></Cube>");
  bank.server.put_year(2024, year);
  const BankLoad load = H_INITBNRCURS(xb::Value(2024));
  ASSERT_TRUE(load.loaded) << load.error;
  EXPECT_EQ(load.first_date, ymd(2010, 1, 1));
  EXPECT_EQ(load.last_publication, ymd(2024, 1, 12));
  // The order of the requests is part of the check: a day already read is kept, so the latest file
  // outranks the year's file, and that one outranks the year before.
  EXPECT_EQ(bank.server.asked(), (std::vector<std::string>{"/nbrfxrates.xml", "/years/nbrfxrates2024.xml",
                                                           "/years/nbrfxrates2023.xml"}));
  // 13 January answers from the 12th, which both the latest file and the 2024 file hold; 5.1234 is
  // the latest file's value.
  EXPECT_EQ(H_GETBNRCURS(xb::Value(ymd(2024, 1, 13)), xb::Value("EUR")).rate, 5.1234);
  EXPECT_EQ(H_GETBNRCURS(xb::Value(ymd(2024, 1, 2)), xb::Value("EUR")).rate, 5.5555);
  // An earlier year: the latest file's Cube is not added.
  ASSERT_TRUE(H_INITBNRCURS(xb::Value(2023)).loaded);
  // The load for 2024 had stored this day, so its absence also shows that a new load drops the
  // earlier contents.
  EXPECT_EQ(bank_rate_cache().rates.count("20240112"), 0u);
}

TEST(BankCache, AFailedLoadLeavesTheCacheEmpty) {
  struct Case {
    const char* what;
    std::function<void(BankYears&)> prepare;
    int year;
    // A function, not a text, because the message contains the server's address, known only once
    // the case's BankYears exists.
    std::function<std::string(BankYears&)> error;
  };
  // Two kinds of failure are told apart: a file that can't be fetched or is empty gives the access
  // error, while a body that arrives but isn't a whole rate file, even with status 200, gives the
  // structure error.
  const Case cases[] = {
      {"wrong namespace", [](BankYears& b) { b.server.put_latest(testing::make_bnr_file(ymd(2024, 1, 12), {ymd(2024, 1, 12)}, "http://example.invalid/xsd")); }, 2024,
       [](BankYears& b) { return "Eroare structura(" + b.server.url("/nbrfxrates.xml") + ")!"; }},
      {"the previous year's file missing (404)", [](BankYears& b) { b.server.remove("/years/nbrfxrates2023.xml"); }, 2024,
       [](BankYears& b) { return "Eroare acces(" + b.year_url(2023) + ") !"; }},
      {"an empty body", [](BankYears& b) { b.server.put_latest(""); }, 2024,
       [](BankYears& b) { return "Eroare acces(" + b.server.url("/nbrfxrates.xml") + ") !"; }},
      {"an HTML page with status 200", [](BankYears& b) { b.server.put_year(2024, "<html><body>Mentenanta</body></html>"); }, 2024,
       [](BankYears& b) { return "Eroare structura(" + b.year_url(2024) + ")!"; }},
      {"a truncated file", [](BankYears& b) { b.server.put_year(2024, testing::make_bnr_year(2024, ymd(2024, 1, 12)).substr(0, 300)); }, 2024,
       [](BankYears& b) { return "Eroare structura(" + b.year_url(2024) + ")!"; }},
      {"a year after the last publication", [](BankYears&) {}, 2025,
       [](BankYears&) { return std::string("An 2025 > ultima publicare:12.01.2024 !"); }},
      {"a year before the first admitted date", [](BankYears&) {}, 2009,
       [](BankYears&) { return std::string("An 2009 < data minima:01.01.2010 !"); }},
      {"no year", [](BankYears&) {}, 0, [](BankYears&) { return std::string("Parametrii incorecti !"); }},
  };
  for (const Case& c : cases) {
    BankYears bank(ymd(2024, 1, 12));
    // A good load comes first, so that the checks below prove the failed one cleared the cache and
    // did not merely leave it unfilled.
    ASSERT_TRUE(H_INITBNRCURS(xb::Value(2024)).loaded);
    c.prepare(bank);
    // Year 0 in the table stands for passing the text "2024": a character value is refused even if
    // it reads as a year.
    const BankLoad load = H_INITBNRCURS(c.year ? xb::Value(c.year) : xb::Value("2024"));
    EXPECT_FALSE(load.loaded) << c.what;
    EXPECT_EQ(load.error, c.error(bank)) << c.what;
    EXPECT_EQ(bank_rate_cache().year, 0) << c.what;
    EXPECT_TRUE(bank_rate_cache().rates.empty()) << c.what;
    EXPECT_EQ(H_GETBNRCURS(xb::Value(ymd(2024, 1, 8)), xb::Value("EUR")).error, "Cursuri BNR neinitializate !")
        << c.what;
  }
}

TEST(BankCache, ServersThatFailEndWithTheAccessError) {
  BankYears bank(ymd(2024, 1, 12));
  const std::string closed = "http://127.0.0.1:" + std::to_string(testing_support::unused_port()) + "/nbrfxrates.xml";
  const std::string missing = bank.server.url("/lipsa.xml");
  const std::string silent = bank.server.url("/tace.xml");
  bank.server.put("/tace.xml", testing::kBnrSilent);
  for (const std::string& address : {closed, missing, std::string("ftp://127.0.0.1/nbrfxrates.xml"), silent}) {
    BankFile file;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(H_GETBNRXML(address, file, error)) << address;
    EXPECT_EQ(error, "Eroare acces(" + address + ") !");
    // The bound covers the whole call, so all waiting and any repeated attempts inside it have to
    // fit into 20 seconds together.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << address;
  }
}

TEST(BankCache, StoredExpressionsWithReferences) {
  BankYears bank(ymd(2024, 1, 12));
  static std::once_flag once;
  // The registry belongs to the process, not to this test's runtime, so the functions are
  // registered once even if the test is repeated.
  std::call_once(once, [] { register_rate_functions(*xb::process_registry()); });
  xb::VariableStore& v = xb::rt().vars;
  for (const char* name : {"F", "L", "E", "P"}) v.assign(name, xb::Value());
  // Has to stay ahead of the H_INITBNRCURS call below, as it checks the answer given before any
  // load.
  EXPECT_EQ(xb::eval_text("H_GETBNRCURS(STOD('20240108'), 'EUR', @P, @E)").num(), 0);
  EXPECT_EQ(v.get("E").str(), "Cursuri BNR neinitializate !");
  EXPECT_TRUE(xb::eval_text("H_INITBNRCURS(2024, @F, @L, @E)").logical());
  EXPECT_EQ(v.get("F").date(), ymd(2010, 1, 1));
  EXPECT_EQ(v.get("L").date(), ymd(2024, 1, 12));
  EXPECT_EQ(v.get("E").str(), "");
  EXPECT_EQ(xb::eval_text("H_GETBNRCURS(STOD('20240108'), 'EUR', @P, @E)").num(),
            bnr_expected_rate("EUR", ymd(2024, 1, 5)));
  EXPECT_EQ(v.get("P").date(), ymd(2024, 1, 5));
  EXPECT_EQ(xb::eval_text("H_GETBNRREEV('2023.12', 'HUF', @P, @E)").num(), 0);
  EXPECT_EQ(v.get("E").str(), "An 2023.12 # anul initializat:2024 !");
  // Missing arguments, a text in place of a date, an empty currency and a number in place of a
  // month all answer 0 without a fault.
  for (const char* bad : {"H_GETBNRCURS()", "H_GETBNRCURS(STOD('20240108'))", "H_GETBNRCURS('20240108', 'EUR', @P, @E)",
                          "H_GETBNRCURS(STOD('20240108'), '', @P, @E)", "H_GETBNRREEV(202312, 'EUR', @P, @E)"}) {
    v.assign("E", xb::Value());
    EXPECT_EQ(xb::eval_text(bad).num(), 0) << bad;
  }
  EXPECT_EQ(xb::eval_text("H_GETBNRCURS('20240108', 'EUR', @P, @E)").num(), 0);
  EXPECT_EQ(v.get("E").str(), "Parametrii incorecti !");
  EXPECT_FALSE(xb::eval_text("H_INITBNRCURS('x', @F, @L, @E)").logical());
  EXPECT_EQ(v.get("E").str(), "Parametrii incorecti !");
}

// The utility edition's back-end: wget, one argument per address.
TEST(BankCache, WgetBackEndAnswersTheSame) {
  BankYears bank(ymd(2024, 1, 12));
  // The flag sits in the runtime's state, so it is set after BankYears has built the runtime and
  // before the first load.
  xb::rt().state<platform::Edition>().linux_utility = true;
  const BankLoad load = H_INITBNRCURS(xb::Value(2024));
  ASSERT_TRUE(load.loaded) << load.error;
  expect_rates_from(ymd(2024, 1, 8), ymd(2024, 1, 5), "wget");

  xb::testing::TempDir scratch;
  const std::string marker = scratch.file("ran");
  // Besides a plain missing page, the addresses carry a command substitution, backticks and a
  // closing quote with semicolons. Any shell that expanded one would run touch and create the
  // marker, while as a single argument each is just a page that does not exist.
  for (const std::string& address :
       {bank.server.url("/lipsa.xml"), bank.server.url("/x$(touch " + marker + ").xml"),
        bank.server.url("/x`touch " + marker + "`.xml"), bank.server.url("/x\";touch " + marker + ";\".xml")}) {
    BankFile file;
    std::string error;
    EXPECT_FALSE(H_GETBNRXML(address, file, error)) << address;
    EXPECT_EQ(error, "Eroare acces(" + address + ") !");
  }
  EXPECT_FALSE(std::filesystem::exists(marker));  // no shell ever read an address
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "BNRSTRING.TXT"));
}

}  // namespace
}  // namespace reference
