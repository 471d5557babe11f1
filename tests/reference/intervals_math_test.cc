#include "reference/intervals_math.h"

#include <gtest/gtest.h>

#include <vector>

#include "reference/impozit_cases.h"
#include "xbase/stdlib/numbers.h"

namespace reference {
namespace {

using testing::impozit_direct_cases;
using testing::impozit_intervals;
using testing::impozit_inverse_cases;
using testing::two_band_intervals;

TEST(IntervalDirect, WorkedValuesOfTheProgressiveFunction) {
  const std::vector<Interval> f = impozit_intervals();
  for (const testing::DirectCase& c : impozit_direct_cases()) {
    const DirectAnswer a = direct_value('P', f, c.x);
    EXPECT_EQ(a.found, c.found) << c.x;
    EXPECT_EQ(xb::round_half_away(a.value, 6), c.value) << c.x;
    EXPECT_EQ(xb::round_half_away(a.value, 2), c.rounded2) << c.x;
  }
}

TEST(IntervalDirect, FixedAmountTypesAndTheSharedLimit) {
  struct Case {
    char type;
    std::vector<Interval> intervals;
    double x;
    bool found;
    double value;
  };
  const std::vector<Interval> decimal = {{0, 100, 10, 0}, {100, 200, 20, 0}};
  const std::vector<Interval> whole = {{0.4, 10.6, 5, 0}};
  const Case cases[] = {
      {'F', decimal, 100, true, 20},  // the upper limit is excluded: the next interval answers
      {'F', decimal, 99.99, true, 10},
      {'F', decimal, 200, false, 0},
      {'F', decimal, -1, false, 0},
      {'I', whole, 10.8, true, 5},  // the limits act as 0 and 11
      {'I', whole, 0, true, 5},
      {'I', whole, 11.2, false, 0},
      {'I', whole, -0.1, false, 0},
      {'P', two_band_intervals(), 1000, true, 100},  // the lower interval answers at the shared limit
      {'P', two_band_intervals(), 3000, true, 420},
      {'X', two_band_intervals(), 3000, true, 420},  // any other letter is progressive
      {'P', {{500, 100, 1, 1}}, 300, false, 0},       // a reversed interval never matches
  };
  for (const Case& c : cases) {
    const DirectAnswer a = direct_value(c.type, c.intervals, c.x);
    EXPECT_EQ(a.found, c.found) << c.type << " " << c.x;
    EXPECT_DOUBLE_EQ(a.value, c.value) << c.type << " " << c.x;
  }
  EXPECT_FALSE(direct_value('P', {}, 1).found);
}

TEST(IntervalInverse, WorkedValuesInWholeUnits) {
  const std::vector<Interval> f = impozit_intervals();
  for (const testing::InverseCase& c : impozit_inverse_cases()) {
    const InverseAnswer a = inverse_value(f, c.y);
    EXPECT_EQ(a.found, c.found) << c.y;
    EXPECT_EQ(a.gross, c.gross) << c.y;
    EXPECT_EQ(xb::round_half_away(a.tax, 2), c.tax) << c.y;
  }
}

TEST(IntervalInverse, PartExamplesFullRateAndSteepRates) {
  // 2580 / 0.9 rounds to 2867, above the first band; the second gives 3000.
  InverseAnswer a = inverse_value(two_band_intervals(), 2580);
  EXPECT_TRUE(a.found);
  EXPECT_EQ(a.index, 1);
  EXPECT_EQ(a.gross, 3000);
  EXPECT_EQ(a.tax, 420);

  // A full rate matches only at y = ARGI - CFIX, compared to the cent
  // (1.1 - 0.2 is not the binary 0.9).
  const std::vector<Interval> full = {{1.10, 600, 0.20, 100}};
  a = inverse_value(full, 0.90);
  EXPECT_TRUE(a.found);
  EXPECT_EQ(a.gross, 1.10);
  EXPECT_EQ(a.tax, 0.20);
  EXPECT_FALSE(inverse_value(full, 0.91).found);

  // A rate above 100 % divides by a negative amount, no fault.
  // Here the net of g is 900 - 0.5 g, and 300 comes from 1200.
  const std::vector<Interval> over = {{1000, 5000, 600, 150}};
  a = inverse_value(over, 300);
  EXPECT_TRUE(a.found);
  EXPECT_EQ(a.gross, 1200);
  EXPECT_EQ(a.tax, 900);
}

TEST(IntervalInverse, RoundTripAndForwardConsistency) {
  for (const std::vector<Interval>& f : {impozit_intervals(), two_band_intervals()}) {
    testing::check_inverse_properties(
        f,
        {[&](double x) { return direct_value('P', f, x).value; }, [&](double y) { return inverse_value(f, y); }},
        3000);
  }
}

}  // namespace
}  // namespace reference
