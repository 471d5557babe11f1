// The worked values of the progressive function "IMPOZIT": intervals
// (LI, LS, CF, CP) (0, 1000, 0, 0), (1000, 3000, 0, 10),
// (3000, 10000, 200, 16), (10000, 999999.99, 1320, 40), whose net of a gross
// g is g, 0.9g + 100, 0.84g + 280, 0.6g + 2680. Shared by the tests of the
// arithmetic and of the stored-expression routines.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "reference/intervals_math.h"
#include "xbase/stdlib/numbers.h"

namespace reference::testing {

inline std::vector<Interval> impozit_intervals() {
  return {{0, 1000, 0, 0}, {1000, 3000, 0, 10}, {3000, 10000, 200, 16}, {10000, 999999.99, 1320, 40}};
}

struct DirectCase {
  double x;
  bool found;
  double value;      // to 6 decimals
  double rounded2;   // with 2 decimals
};

inline const std::vector<DirectCase>& impozit_direct_cases() {
  static const std::vector<DirectCase> cases = {
      {-0.01, false, 0, 0},
      {0, true, 0, 0},
      {999.99, true, 0, 0},
      {1000, true, 0, 0},  // the lower interval answers at the shared limit
      {1000.01, true, 0.001, 0},
      {2999.99, true, 199.999, 200},
      {3000, true, 200, 200},
      {3000.01, true, 200.0016, 200},
      {6000, true, 680, 680},
      {10000, true, 1320, 1320},
      {10000.01, true, 1320.004, 1320},
      {25000, true, 7320, 7320},
      {999999.99, true, 397319.996, 397320},
      {1000000, false, 0, 0},
  };
  return cases;
}

struct InverseCase {
  double y;
  bool found;
  double gross;
  double tax;  // to the cent
};

inline const std::vector<InverseCase>& impozit_inverse_cases() {
  static const std::vector<InverseCase> cases = {
      {-0.01, false, 0, 0},
      {0, true, 0, 0},
      {999.49, true, 999, -0.49},
      {999.5, true, 1000, 0.5},
      {1000, true, 1000, 0},
      {1000.4, true, 1000, -0.4},
      {1450.45, true, 1501, 50.55},  // (1450.45 - 100) / 0.9 is exactly 1500.5
      {2799.5, true, 2999, 199.5},
      {2800, true, 3000, 200},
      {2800.4, true, 3000, 199.6},
      {2800.5, true, 3001, 200.5},
      {5320, true, 6000, 680},
      {5320.5, true, 6001, 680.5},
      {8679.5, true, 9999, 1319.5},
      {8680, true, 10000, 1320},
      {8680.4, true, 10000, 1319.6},
      {8680.5, true, 10001, 1320.5},
      {17680, true, 25000, 7320},
      {602679, true, 999998, 397319},
      {602679.6, true, 999999, 397319.4},
      {602680, false, 0, 0},  // the whole gross 1000000 passes the top limit
  };
  return cases;
}

// The function of the Part's own examples: (0, 1000, 0, 10), (1000, 5000, 100, 16).
inline std::vector<Interval> two_band_intervals() { return {{0, 1000, 0, 10}, {1000, 5000, 100, 16}}; }

// One implementation of the two directions under test: the value of the
// function for x, and the inverse of y.
struct Directions {
  std::function<double(double)> direct;
  std::function<InverseAnswer(double)> inverse;
};

// Round trip and forward consistency over random amounts (the seed is
// printed on failure): for x a whole amount in each interval or a whole
// limit below the top one, the net y = x - f(x) (to the cent) inverts to
// gross x with gross - tax = y; for y a cent amount between 0 and the net at
// the top limit less 1, the inverse gives a whole gross whose net lies
// within half a unit of y.
inline void check_inverse_properties(const std::vector<Interval>& intervals, const Directions& d, int amounts) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 random(seed);
  std::vector<double> grosses;
  for (const Interval& iv : intervals) {
    if (iv.argi == std::floor(iv.argi)) grosses.push_back(iv.argi);
    if (iv.args == std::floor(iv.args)) grosses.push_back(iv.args);
    std::uniform_int_distribution<long long> in(static_cast<long long>(std::ceil(iv.argi)),
                                                static_cast<long long>(std::floor(iv.args)));
    for (int i = 0; i < amounts / static_cast<int>(intervals.size()); ++i) grosses.push_back(static_cast<double>(in(random)));
  }
  for (double x : grosses) {
    const double y = xb::round_half_away(x - d.direct(x), 2);
    const InverseAnswer a = d.inverse(y);
    ASSERT_TRUE(a.found) << "x " << x << " y " << y;
    EXPECT_EQ(a.gross, x) << "y " << y;
    EXPECT_EQ(xb::round_half_away(a.gross - a.tax, 2), y) << "x " << x;
  }
  const Interval& top = intervals.back();
  const double top_net = top.args - d.direct(top.args);
  std::uniform_int_distribution<long long> cents(0, static_cast<long long>(std::floor((top_net - 1) * 100)));
  for (int i = 0; i < amounts; ++i) {
    const double y = static_cast<double>(cents(random)) / 100;
    const InverseAnswer a = d.inverse(y);
    ASSERT_TRUE(a.found) << "y " << y;
    EXPECT_EQ(a.gross, std::floor(a.gross)) << "y " << y;
    EXPECT_LE(std::fabs(a.gross - d.direct(a.gross) - y), 0.5 + 1e-9) << "y " << y;
  }
}

}  // namespace reference::testing
