// Money tools over the whole range of an N(15,2) amount: directed rounding,
// distribution of a total, numbers and amounts in words; and the calendar
// checked against an independent Easter computation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "framework/services/date_tools.h"
#include "framework/services/number_tools.h"
#include "framework/services/service_fixture.h"
#include "framework/services/state_dir_fixture.h"
#include "xbase/compile.h"
#include "xbase/stdlib/numbers.h"

namespace services {
namespace {

using testing::run_to_end;
using testing::ServiceRuntime;

// Twelve digits, the point and two decimals fill the 15 places. The value is far below 2^53, so
// whole cents convert to double exactly, and the sum of two such amounts fits easily in a long
// long.
constexpr long long kLargestCents = 99999999999999LL;  // 999999999999.99

// The cents are exact as a double, so the single division yields the double nearest to the decimal
// amount, the same one a literal such as 12.34 would give.
double amount(long long cents) { return static_cast<double>(cents) / 100.0; }

// The amount read back as whole cents through its decimal text (never
// through binary arithmetic).
long long cents_of(double x) {
  // The sign comes back apart from the digits and is put on at the end: -0.05 gives "0.05", then
  // "005", then 5, then -5. The text must contain a point, since erase throws when find returns
  // npos.
  bool negative = false;
  std::string t = xb::decimal_text(x, 2, negative);
  t.erase(t.find('.'), 1);
  return (negative ? -1 : 1) * std::stoll(t);
}

// The gender argument changes only a final one or two: 21 with "F" ends in "una". The thousands,
// millions and milliards take their own forms, so 21000 reads "una" before "mii" with no gender
// given. Numbers past twelve digits give asterisks.
TEST(Amounts, NumbersInWords) {
  ServiceRuntime t;
  const std::string nine = "nouasutenouazecisinoua";
  struct {
    xb::Value n;
    const char* gender;
    std::string want;
  } cases[] = {
      {xb::Value(1), "", "unu"},
      {xb::Value(1), "F", "una"},
      {xb::Value(1), "N", "unu"},
      {xb::Value(2), "", "doi"},
      {xb::Value(2), "F", "doua"},
      {xb::Value(2), "N", "doua"},
      {xb::Value(11), "", "unsprezece"},
      {xb::Value(19), "", "nouasprezece"},
      {xb::Value(21), "F", "douazecisiuna"},
      {xb::Value(22), "N", "douazecisidoua"},
      {xb::Value(101), "F", "unasutauna"},
      {xb::Value(111), "", "unasutaunsprezece"},
      {xb::Value(1001), "F", "unamieuna"},
      {xb::Value(1002), "N", "unamiedoua"},
      {xb::Value(21000), "", "douazecisiunamii"},
      {xb::Value(22000), "", "douazecisidouamii"},
      {xb::Value(101000), "", "unasutaunamii"},
      {xb::Value(1000000), "", "unmilion"},
      {xb::Value(21000000), "", "douazecisiunumilioane"},
      {xb::Value(22000000), "", "douazecisidouamilioane"},
      {xb::Value(2000000000), "", "douamiliarde"},
      {xb::Value(1000001000), "", "unmiliardunamie"},
      {xb::Value(999999999999.0), "", nine + "miliarde" + nine + "milioane" + nine + "mii" + nine},
      {xb::Value("000"), "", "zero"},
      {xb::Value(""), "", "zero"},
      {xb::Value(-0.5), "", "zero"},  // zero is never signed
      {xb::Value("-12.7"), "", "minus douasprezece"},
      {xb::Value(1e20), "", "***"},
      {xb::Value(-1e13), "", "***"},
  };
  for (const auto& c : cases) EXPECT_EQ(H_NRLITERE(c.n, 0, c.gender), c.want) << c.want;
  // A width makes the overflow mark fill the line: forty asterisks instead of three.
  EXPECT_EQ(H_NRLITERE(xb::Value(1234567890123.0), 40), std::string(40, '*'));
  // Lines break between groups. The text up to "mii" has 34 letters, so one dash fills the first
  // line of 35; the last line is left unpadded.
  EXPECT_EQ(H_NRLITERE(xb::Value(1234567), 35), "unmiliondouasutetreizecisipatrumii-cincisutesaizecisisapte");
  // A comma is not accepted as the decimal mark. The bad parameter ends the program, so run_to_end
  // is used to catch that and hand back the console text.
  auto bad = run_to_end(t, [] { H_NRLITERE(xb::Value("12,50")); });
  EXPECT_NE(bad.console.find("EROARE: parametru h_NrLitere"), std::string::npos);
}

TEST(Amounts, AmountsInWords) {
  ServiceRuntime t;
  const std::string nine = "nouasutenouazecisinoua";
  const std::string ninety = "nouazecisinoua";
  struct {
    xb::Value amount;
    std::string want;
  } cases[] = {
      {xb::Value(0), "Zero lei 00 bani"},
      {xb::Value(0.01), "Zero lei 01 bani"},
      {xb::Value(1), "Un leu 00 bani"},
      {xb::Value(1.5), "Un leu 50 bani"},
      {xb::Value(2), "Doi lei 00 bani"},
      {xb::Value(21), "Douazecisiunu lei 00 bani"},
      {xb::Value(1.005), "Un leu 01 bani"},
      {xb::Value(0.995), "Un leu 00 bani"},
      {xb::Value(2.675), "Doi lei 68 bani"},
      {xb::Value(-1), "Minus un leu 00 bani"},
      {xb::Value(-5), "Minus cinci lei 00 bani"},
      {xb::Value(-0.5), "Minus zero lei 50 bani"},
      {xb::Value(-0.004), "Zero lei 00 bani"},
      {xb::Value(999999999999.99), "N" + nine.substr(1) + "miliarde" + nine + "milioane" + nine + "mii" + nine + " lei 99 bani"},
      {xb::Value(-99999999999.99), "Minus " + ninety + "miliarde" + nine + "milioane" + nine + "mii" + nine + " lei 99 bani"},
      {xb::Value(1000000000000.0), "*** lei"},
      {xb::Value(-1000000000000.0), "*** lei"},
      {xb::Value(1e20), "*** lei"},
      {xb::Value(999999999999.995), "*** lei"},  // rounds up past twelve digits
      {xb::Value("12.50"), "Douasprezece lei 50 bani"},
      {xb::Value(" -3.125 "), "Minus trei lei 13 bani"},
      {xb::Value("99.995"), "Unasuta lei 00 bani"},
      {xb::Value("   "), "Zero lei 00 bani"},
      {xb::Value("123456789012345678"), "*** lei"},
  };
  for (const auto& c : cases) EXPECT_EQ(H_LEILITERE(c.amount), c.want) << c.want;

  // With a named currency the cents follow as bare digits, and one reads "Unu", not the "Un" used
  // before "leu".
  EXPECT_EQ(H_MONLITERE(xb::Value(3.25), xb::Value("EUR")), "Trei EUR 25");
  EXPECT_EQ(H_MONLITERE(xb::Value(1), xb::Value("EUR")), "Unu EUR 00");
  EXPECT_EQ(H_MONLITERE(xb::Value(1.5), xb::Value("")), "Un leu 50 bani");  // blank: the default currency
  // "Doi USD 50" takes 10 places, so 30 dashes complete the line of 40.
  EXPECT_EQ(H_MONLITERE(xb::Value(2.5), xb::Value("USD"), 40), "Doi USD 50" + std::string(30, '-'));

  // Blanks around a number, or nothing but blanks, were accepted above; a comma, letters, an
  // exponent, a doubled sign or a lone point end the program.
  for (const char* text : {"12,50", "abc", "1e5", "--1", "."}) {
    auto bad = run_to_end(t, [&] { H_MONLITERE(xb::Value(text)); });
    EXPECT_NE(bad.console.find("EROARE: parametru h_NrLitere"), std::string::npos) << text;
  }
}

// Unlike H_NRLITERE, the amount functions pad the last line too, so the length is a multiple of
// the width.
TEST(Amounts, WrappedAmounts) {
  ServiceRuntime t;
  // The second line is exactly full, 23 letters plus the 12 characters of " lei 89 bani", and a
  // whole further line of 35 dashes follows it.
  EXPECT_EQ(H_LEILITERE(xb::Value(1234567.89), 35),
            "Unmiliondouasutetreizecisipatrumii-cincisutesaizecisisapte lei 89 bani" + std::string(35, '-'));
  // One group per line: 30 letters and 10 dashes twice, then 25 and 15, then 34 and 6, which makes
  // 160 characters.
  const std::string four_lines = "Nouasutenouazecisinouamiliarde" + std::string(10, '-') +
                                 "nouasutenouazecisinouamilioane" + std::string(10, '-') + "nouasutenouazecisinouamii" +
                                 std::string(15, '-') + "nouasutenouazecisinoua lei 99 bani" + std::string(6, '-');
  EXPECT_EQ(H_LEILITERE(xb::Value(999999999999.99), 40), four_lines);
  // "Minus " adds 6 characters to the 30 of the first group, leaving room for 4 dashes instead of
  // 10.
  const std::string negative = H_LEILITERE(xb::Value(-999999999999.99), 40);
  EXPECT_EQ(negative.substr(0, 40), "Minus nouasutenouazecisinouamiliarde----");  // the sign counts on line 1
  EXPECT_EQ(negative.size() % 40, 0u);
  // The asterisks fill the first line, so the currency moves to a second one, padded like any
  // other: 4 characters and 36 dashes.
  EXPECT_EQ(H_LEILITERE(xb::Value(1e13), 40), std::string(40, '*') + " lei" + std::string(36, '-'));
}

// DROUND goes toward zero and UROUND away from it, for negative values too. A sum that is a whole
// number of cents must stay there in both directions. The product 123456789012.34 * 1.19 is
// 146913578924.6846, so the two results differ by one cent.
TEST(Amounts, DirectedRoundingOfLargeSums) {
  struct {
    double got, want;
  } cases[] = {
      {DROUND(-0.001, 2), 0},
      {UROUND(-0.001, 2), -0.01},
      {DROUND(405665704827.22 + 332.92, 2), 405665705160.14},
      {UROUND(196425804096.26 + 704.57, 2), 196425804800.83},
      {DROUND(-99073230124.06 - 274.15, 2), -99073230398.21},
      {UROUND(-868435467349.05 - 906.14, 2), -868435468255.19},
      {DROUND(123456789012.34 * 1.19, 2), 146913578924.68},
      {UROUND(123456789012.34 * 1.19, 2), 146913578924.69},
      {UROUND(99999999999.991, 2), 100000000000.00},
      {TROUND(-1.5), -2},
      {OROUND(0.00005), 1},
      {H_DIV(-7, 2, 0), -4},
  };
  // Compared with no tolerance: the result must be the very double that the literal gives.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << std::to_string(c.want);
}

// Near 1e12 neighbouring doubles lie about 0.0001 apart, so the sum of two amounts can fall just
// beside a whole cent. Directed rounding must absorb that error, or one of the two functions would
// be a cent off. The integer sum is the reference.
TEST(Amounts, RoundingsOfSumsEqualTheSumInCents) {
  // The fixed seed makes a failing pair come up again on the next run.
  std::mt19937_64 random(20261212);
  std::uniform_int_distribution<long long> cents(-kLargestCents, kLargestCents);
  int wrong = 0;
  for (int i = 0; i < 100000; ++i) {
    const long long a = cents(random), b = cents(random);
    const long long sum = a + b;
    // Such sums no longer fit the amount field, so the pair is passed over.
    if (std::llabs(sum) > kLargestCents) continue;
    const double x = amount(a) + amount(b);
    if (cents_of(DROUND(x, 2)) != sum || cents_of(UROUND(x, 2)) != sum) {
      // Only the first five pairs are printed; the count checked after the loop still covers the
      // rest.
      if (++wrong <= 5) ADD_FAILURE() << a << " + " << b;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Items are weight times factor, rounded, and the first one takes up the difference. For 100 with
// no decimals, three items of 33 make 99, so the first becomes 34. In the last case ten items of
// 0.01 make 0.10, which is 0.05 too much, and the first ends at -0.04. With all weights zero the
// first gets the whole total.
TEST(Amounts, Distribution) {
  struct {
    std::optional<double> total;
    std::vector<double> weights;
    double factor;
    int decimals;
    std::vector<double> want;
  } cases[] = {
      {-100, {1, 1, 1}, -33.3333, 2, {-33.34, -33.33, -33.33}},
      {100, {1, 1, 1}, 33.3333, 0, {34, 33, 33}},
      {0, {1, 1, 1}, 0, 2, {0, 0, 0}},
      {100, {0, 0}, 1, 2, {100, 0}},
      {0.05, std::vector<double>(10, 1), 0.005, 2, {-0.04, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01}},
  };
  for (const auto& c : cases) EXPECT_EQ(H_REPARTN(c.total, c.weights, c.factor, c.decimals), c.want);

  // Random totals over whole-cent items: the items add up to the total.
  std::mt19937_64 random(7);
  std::uniform_int_distribution<long long> totals(-kLargestCents, kLargestCents);
  std::uniform_int_distribution<int> counts(1, 12);
  std::uniform_real_distribution<double> weights(0, 10);
  for (int i = 0; i < 2000; ++i) {
    // The first round forces a zero total, which a random draw over this range would hardly
    // produce.
    const long long total = i == 0 ? 0 : totals(random);
    std::vector<double> w(static_cast<std::size_t>(counts(random)));
    double sum = 0;
    for (double& x : w) sum += (x = std::round(weights(random) * 100) / 100);
    // Weights may all be drawn as zero; the factor is then 0 instead of a division by zero.
    const double factor = sum == 0 ? 0 : amount(total) / sum;
    long long added = 0;
    for (double item : H_REPARTN(amount(total), w, factor, 2)) {
      // An item must already be a whole number of cents, otherwise cents_of would hide the excess
      // by rounding it.
      EXPECT_EQ(xb::round_half_away(item, 2), item);
      // Added as integers, so the check on the total brings in no rounding error of its own.
      added += cents_of(item);
    }
    EXPECT_EQ(added, total) << i;
  }
}

// A value that rounds to zero loses its sign, and a real minus takes one of the places: -5 in
// width 5 has four digits. H_TRANSFORM keeps the 14 characters of its picture, hence the leading
// blank.
TEST(Amounts, SmallTextTools) {
  ServiceRuntime t;
  EXPECT_EQ(STR0(-0.4, 3), "000");
  EXPECT_EQ(STR0(-5, 5), "-0005");
  EXPECT_EQ(H_TRANSFORM(xb::Value(-1234567.891), "999.999.999,99"), " -1.234.567,89");
}

TEST(Calendar, EasterAndPentecostAgreeWithDateutil) {
  ServiceRuntime t;
  // popen starts a shell, so a missing interpreter or module does not show here as a null pointer.
  // It shows as an empty output and a non-zero exit status, which the checks after the loop catch.
  FILE* p = ::popen("python3 -c \"from dateutil.easter import easter, EASTER_ORTHODOX\n"
                    "for y in range(1900, 2100): print(easter(y, EASTER_ORTHODOX).isoformat())\"",
                    "r");
  ASSERT_NE(p, nullptr);
  char line[32];
  int year = 1900;
  while (std::fgets(line, sizeof line, p)) {
    int y = 0, m = 0, d = 0;
    ASSERT_EQ(std::sscanf(line, "%d-%d-%d", &y, &m, &d), 3);
    const xb::Date want = xb::Date::from_ymd(y, m, d);
    EXPECT_EQ(easter(year), want) << year;
    EXPECT_EQ(pentecost(year).day, want.day + 49) << year;
    ++year;
  }
  EXPECT_EQ(::pclose(p), 0) << "python3-dateutil is needed (scripts/install-deps)";
  // Shows that all 200 years were read; with no output the loop body would not run and the year
  // would still be 1900.
  EXPECT_EQ(year, 2100);
}

// The dates start from Fridays, so the weekend list {6, 7} skips two days before the holiday list
// matters. An empty start date gives an empty due date.
TEST(Calendar, DueDates) {
  ServiceRuntime t;
  const xb::Value weekend = xb::eval_text("{6, 7}");
  EXPECT_TRUE(X_CALCSCAD(xb::Value(xb::Date()), xb::Value(3)).empty());
  // H_ZISARB with explicit lists, as X_CALCSCAD walks them.
  auto next_working = [&](xb::Date d, const char* holidays) {
    // The start day itself is not tested; the walk begins on the day after it.
    const xb::Value list = xb::eval_text(holidays);
    d.day += 1;
    while (H_ZISARB(xb::Value(d), weekend, list)) d.day += 1;
    return d;
  };
  // From Friday the 14th, the 15th and 16th are weekend and Monday the 17th is matched by the
  // entry, which leaves Tuesday the 18th.
  EXPECT_EQ(next_working(xb::Date::from_ymd(2017, 4, 14), "{'rusa2'}"), xb::Date::from_ymd(2017, 4, 18));
  // Entries read month.day: 2 January is "01.02".
  EXPECT_EQ(next_working(xb::Date::from_ymd(2017, 12, 29), "{'01.01', '01.02'}"), xb::Date::from_ymd(2018, 1, 3));
  // Read as month.day, "02.01" is 1 February, so 2 January remains a working day.
  EXPECT_EQ(next_working(xb::Date::from_ymd(2017, 12, 29), "{'01.01', '02.01'}"), xb::Date::from_ymd(2018, 1, 2));
  // Malformed entries never match and never end the program.
  const xb::Value malformed = xb::eval_text("{'31.02', '1.5', '01.03.x', 12, 3.5}");
  // Both days fall in midweek, so the weekend list cannot match and a true result could come only
  // from a malformed entry.
  EXPECT_FALSE(H_ZISARB(xb::Value(xb::Date::from_ymd(2017, 3, 1)), weekend, malformed));
  EXPECT_FALSE(H_ZISARB(xb::Value(xb::Date::from_ymd(2017, 3, 2)), weekend, malformed));
}

// X_CALCSCAD loads the lists on first use and goes on with empty ones after the failure. The
// second call has no key scripted, so a repeated message would throw ScriptExhausted.
TEST(Calendar, AFailedLoadIsToldOnce) {
  ServiceRuntime t;
  testing::StateDir d("[CALENDAR]\r\nZILE_SARB = 5\r\n");
  // A holiday list that is none: one message (one key answers it), then
  // empty lists.
  t.terminal->script().key("Enter");
  const xb::Date friday = xb::Date::from_ymd(2017, 4, 14);
  EXPECT_EQ(X_CALCSCAD(xb::Value(friday), xb::Value(3)), xb::Date::from_ymd(2017, 4, 18));
  // 15 April 2017 is a Saturday; it is accepted because the weekend list is empty as well.
  EXPECT_EQ(X_CALCSCAD(xb::Value(friday), xb::Value(0)), xb::Date::from_ymd(2017, 4, 15));
  t.terminal->script().key("Enter");
  EXPECT_FALSE(X_INIZISARB());  // called again: tried again, told again
  EXPECT_TRUE(t.terminal->script().empty());  // both messages answered
}

}  // namespace
}  // namespace services
