/*
 * Checks that the bank's rate texts and rate files become exact numbers and dated rates, and that
 * doubtful input is refused. One test feeds text and multiplier pairs to the conversion, one
 * parses a file made by the fixture, and one gives the parser sound and broken documents. A
 * refusal is a false return; for a document it also leaves the result empty, even if a good Cube
 * came before the bad part.
 */
#include "reference/rates/bnr_file.h"

#include <gtest/gtest.h>

#include "reference/rates/bnr_fixture.h"
#include "support/test_runtime.h"
#include "xbase/blanks.h"
#include "xbase/stdlib/numbers.h"

namespace reference {
namespace {

// Compares rates as text at the sixth decimal, the precision of the expected strings, so binary
// noise in the double does not matter; the trim drops the padding to 20 places.
std::string six_decimals(double v) { return xb::trim(xb::str_number({v, 0, 0}, 20, 6)); }

TEST(BankFile, RatesAreDecimalQuotientsOfTheText) {
  // The rate is the text divided by the multiplier, and an empty multiplier divides by 1: "1.2969"
  // with "100" gives 0.012969. A multiplier must be a positive whole number, so "1.5" and even
  // "100." are refused.
  const struct {
    const char* text;
    const char* multiplier;
    const char* rate;  // nullptr: refused
  } cases[] = {
      {"4.9742", "", "4.974200"},
      {"1.2969", "100", "0.012969"},
      {"312.4567895", "", "312.456790"},  // half away from zero at the 7th decimal
      {"0.0000005", "", "0.000001"},
      {"0.00000049", "", "0.000000"},
      {"2", "3", "0.666667"},
      {"1", "3", "0.333333"},
      {"10.50", "1", "10.500000"},
      {"0", "", "0.000000"},  // kept; the look-up answers "are curs 0!"
      {"4.97", "0", nullptr},  // no division by zero
      {"4.97", "-1", nullptr},
      {"4.97", "1.5", nullptr},
      {"4.97", "100.", nullptr},
      {"4.97", "abc", nullptr},
      {"-4.97", "", nullptr},
      {"4,97", "", nullptr},
      {"1e3", "", nullptr},
      {"4.9.7", "", nullptr},
      {"", "", nullptr},
      {".", "", nullptr},
      {"1234567890123456789", "", nullptr},
  };
  for (const auto& c : cases) {
    double rate = -1;
    const bool read = bank_rate(c.text, c.multiplier, rate);
    EXPECT_EQ(read, c.rate != nullptr) << c.text << " / " << c.multiplier;
    // A refused case has a null expected text, which must not reach the string comparison.
    if (read && c.rate) {
      EXPECT_EQ(six_decimals(rate), c.rate) << c.text << " / " << c.multiplier;
    }
  }
}

TEST(BankFile, ReadsTheBankShape) {
  xb::testing::TestRuntime t;
  BankFile file;
  // The days go in oldest first; the fixture writes them in reverse, so the 12th becomes the first
  // Cube.
  ASSERT_TRUE(parse_bank_file(testing::make_bnr_file(xb::Date::from_ymd(2024, 1, 12),
                                                     {xb::Date::from_ymd(2024, 1, 11), xb::Date::from_ymd(2024, 1, 12)}),
                              file));
  EXPECT_EQ(file.published, xb::Date::from_ymd(2024, 1, 12));
  // The size checks are ASSERTs because the lines after them index into the vectors.
  ASSERT_EQ(file.cubes.size(), 2u);
  EXPECT_EQ(file.cubes[0].day, xb::Date::from_ymd(2024, 1, 12));  // newest first, as written
  ASSERT_EQ(file.cubes[0].rates.size(), 4u);
  // Rates keep the order of the file, EUR, USD, HUF, XAU, so index 2 is HUF, the one fixture
  // currency with a multiplier.
  EXPECT_EQ(file.cubes[0].rates[2].first, "HUF");
  EXPECT_EQ(file.cubes[0].rates[2].second,
            testing::bnr_expected_rate("HUF", xb::Date::from_ymd(2024, 1, 12)));
  // The expected rate above comes from bank_rate itself, so this bound is the independent check:
  // the text 1.2xxx over 100 is about 0.012, while an undivided rate would be above 1.
  EXPECT_LT(file.cubes[0].rates[2].second, 0.02);  // divided by its multiplier
}

TEST(BankFile, AnythingElseIsAStructureErrorForTheWholeFile) {
  const std::string ns = std::string(kBankNamespace);
  // Wraps a date and a body in an otherwise sound document, so that a refused case differs from
  // the good one just in the part it names.
  auto doc = [&](const std::string& published, const std::string& body) {
    return "<?xml version=\"1.0\"?><DataSet xmlns=\"" + ns + "\"><Header><PublishingDate>" + published +
           "</PublishingDate></Header><Body>" + body + "</Body></DataSet>";
  };
  const std::string good_cube = "<Cube date=\"2024-01-12\"><Rate currency=\"EUR\">4.9742</Rate></Cube>";
  struct Case {
    const char* what;
    std::string text;
    bool sound;
  };
  const Case cases[] = {
      {"good", doc("2024-01-12", good_cube), true},
      {"blanks around the date and rate", doc(" 2024-01-12\n", "<Cube date=\"2024-01-12\"><Rate currency=\"EUR\"> 4.9 </Rate></Cube>"), true},
      {"no Cube at all", doc("2024-01-12", ""), true},
      {"malformed", doc("2024-01-12", good_cube).substr(0, 120), false},
      {"wrong namespace", "<DataSet xmlns=\"http://example.invalid/xsd\"><PublishingDate>2024-01-12</PublishingDate>" + good_cube + "</DataSet>", false},
      {"no namespace", "<DataSet><PublishingDate>2024-01-12</PublishingDate>" + good_cube + "</DataSet>", false},
      {"no PublishingDate", "<DataSet xmlns=\"" + ns + "\">" + good_cube + "</DataSet>", false},
      {"invalid PublishingDate", doc("2024-02-30", good_cube), false},
      {"PublishingDate in another form", doc("12.01.2024", good_cube), false},
      {"bad Cube date", doc("2024-01-12", "<Cube date=\"2024-13-01\"><Rate currency=\"EUR\">4.9742</Rate></Cube>"), false},
      {"Cube without a date", doc("2024-01-12", "<Cube><Rate currency=\"EUR\">4.9742</Rate></Cube>"), false},
      {"a bad Cube after a good one", doc("2024-01-12", good_cube + "<Cube date=\"2024-1-11\"></Cube>"), false},
      {"Rate without currency", doc("2024-01-12", "<Cube date=\"2024-01-12\"><Rate>4.9742</Rate></Cube>"), false},
      {"currency twice", doc("2024-01-12", "<Cube date=\"2024-01-12\"><Rate currency=\"EUR\">4.97</Rate><Rate currency=\"EUR\">4.98</Rate></Cube>"), false},
      {"multiplier 0", doc("2024-01-12", "<Cube date=\"2024-01-12\"><Rate currency=\"HUF\" multiplier=\"0\">1.29</Rate></Cube>"), false},
      {"rate not a number", doc("2024-01-12", "<Cube date=\"2024-01-12\"><Rate currency=\"EUR\">n/a</Rate></Cube>"), false},
      {"an HTML error page", "<html><body><h1>404 Not Found</h1></body></html>", false},
      {"empty", "", false},
      {"entity bomb", "<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]><DataSet xmlns=\"" + ns + "\"><PublishingDate>&b;</PublishingDate></DataSet>", false},
  };
  xb::testing::TestRuntime t;
  for (const Case& c : cases) {
    BankFile file;
    // Starts with three leftover Cubes, so a refusal passes only if the parser clears what the
    // caller handed in.
    file.cubes.resize(3);
    EXPECT_EQ(parse_bank_file(c.text, file), c.sound) << c.what;
    if (!c.sound) {
      EXPECT_TRUE(file.cubes.empty() && file.published.empty()) << c.what;
    }
  }
}

}  // namespace
}  // namespace reference
