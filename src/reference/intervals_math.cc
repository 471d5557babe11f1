/*
 * Computes interval functions in both directions without keeping any state. A limit shared by two
 * intervals goes to the earlier one if that one accepts it. The inverse works in integer
 * hundredths where it can and in doubles otherwise.
 */
#include "reference/intervals_math.h"

#include <cmath>
#include <optional>

#include "xbase/stdlib/numbers.h"

namespace reference {
namespace {

// Whole cents (hundredths) of an amount that is one, below 1e13 units.
std::optional<long long> interval_cents(double v) {
  // Below 1e13 units the hundredths stay below 1e15, which a double still holds exactly.
  if (!std::isfinite(v) || std::fabs(v) >= 1e13 || !xb::is_decimal_number(v, 2)) return std::nullopt;
  return std::llround(xb::round_half_away(v, 2) * 100);
}

// ROUND((y + cfix - argi*r) / (1 - r), 0) with r = cpro/100, exact when every
// amount is whole cents: with Y, C, A, P in hundredths the quotient is
// (10000 (Y + C) - A P) / (100 (10000 - P)).
double interval_gross(double y, const Interval& iv) {
  const auto Y = interval_cents(y), C = interval_cents(iv.cfix), A = interval_cents(iv.argi),
             P = interval_cents(iv.cpro);
  if (Y && C && A && P && *P != 10000) {
    // Ten thousand times a sum of hundredths can pass 64 bits, hence the wider type. For y 1140,
    // ARGI 1000, CFIX 100 and CPRO 20: 1240000000 - 200000000 = 1040000000, over 800000, gives
    // 1300.
    __int128 num = static_cast<__int128>(10000) * (*Y + *C) - static_cast<__int128>(*A) * *P;
    __int128 den = static_cast<__int128>(100) * (10000 - *P);
    // A percentage above 100 turns the divisor negative; the rounding below needs it positive.
    if (den < 0) {
      num = -num;
      den = -den;
    }
    const bool negative = num < 0;
    const __int128 mag = negative ? -num : num;
    const __int128 whole = (2 * mag + den) / (2 * den);  // half away from zero
    return static_cast<double>(negative ? -whole : whole);
  }
  const double r = iv.cpro / 100;
  return xb::round_half_away((y + iv.cfix - iv.argi * r) / (1 - r), 0);
}

}  // namespace

// A progressive interval from 1000 with CFIX 100 and CPRO 20 gives 100 + 300 * 20 / 100 = 160 for
// 1300.
DirectAnswer direct_value(char type, std::span<const Interval> intervals, double x) {
  for (std::size_t i = 0; i < intervals.size(); ++i) {
    const Interval& iv = intervals[i];
    bool match = false;
    double value = iv.cfix;
    if (type == 'F') {
      match = iv.argi <= x && x < iv.args;
    } else if (type == 'I') {
      match = xb::round_half_away(iv.argi, 0) <= x && x <= xb::round_half_away(iv.args, 0);
    } else {
      match = iv.argi <= x && x <= iv.args;
      value = iv.cfix + (x - iv.argi) * iv.cpro / 100;
    }
    if (match) return {true, static_cast<int>(i), value};
  }
  return {};
}

InverseAnswer inverse_value(std::span<const Interval> intervals, double y) {
  // Written as a negation so that NaN is refused too.
  if (!(y >= 0)) return {};
  const bool cents = interval_cents(y).has_value();
  for (std::size_t i = 0; i < intervals.size(); ++i) {
    const Interval& iv = intervals[i];
    double gross = 0;
    bool match = false;
    // At 100 percent the general formula would divide by zero.
    if (iv.cpro == 100) {
      gross = iv.argi;
      match = xb::round_half_away(y, 2) == xb::round_half_away(iv.argi - iv.cfix, 2);
    } else {
      gross = interval_gross(y, iv);
      match = iv.argi <= gross && gross <= iv.args;
    }
    if (match) {
      const double tax = cents ? xb::round_half_away(gross - y, 2) : gross - y;
      return {true, static_cast<int>(i), gross, tax};
    }
  }
  return {};
}

}  // namespace reference
