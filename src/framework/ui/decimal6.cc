/*
 * Does decimal arithmetic on whole counts of millionths held in 128 bits. Text and doubles come in
 * through parse, and a result goes out through text, which to_double also uses. Wherever digits
 * must be dropped, divide_rounded does it, so parsing, products, quotients, percentages and
 * display share one rounding rule.
 */
#include "framework/ui/decimal6.h"

#include "xbase/stdlib/numbers.h"

namespace ui {
namespace {

using M = Decimal6::Millionths;
constexpr M kUnit = 1000000;
// Thirty digits scaled by up to 10^6 stay below 10^36, inside the 128-bit range of about 1.7 *
// 10^38.
constexpr int kMaxDecimalDigits = 30;

M ten_to(int n) {
  M p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// n / d rounded half away from zero (d > 0).
M divide_rounded(M n, M d) {
  // Division truncates toward zero and the remainder takes the sign of n. For -7 / 2, q is -3 and
  // r is -1; twice 1 reaches 2, so the result is -4.
  const M q = n / d;
  const M r = n % d;
  const M twice = (r < 0 ? -r : r) * 2;
  // The direction comes from n, because q may be 0 and carry no sign: -1 / 2 must give -1.
  if (twice >= d) return n < 0 ? q - 1 : q + 1;
  return q;
}

}  // namespace

std::optional<Decimal6> Decimal6::parse(std::string_view text) {
  bool minus = false;
  if (!text.empty() && text.front() == '-') {
    minus = true;
    text.remove_prefix(1);
  }
  M digits = 0;
  // -1 means no point has been seen yet; from 0 upward it counts the digits after the point, which
  // also exposes a second point.
  int decimals = -1;
  int count = 0;
  for (char c : text) {
    if (c == '.') {
      if (decimals >= 0) return std::nullopt;
      decimals = 0;
    } else if (c >= '0' && c <= '9') {
      if (++count > kMaxDecimalDigits) return std::nullopt;
      digits = digits * 10 + (c - '0');
      if (decimals >= 0) ++decimals;
    } else {
      return std::nullopt;
    }
  }
  // Refuses "", "-" and "."; "5." and ".5" pass, as one digit is enough.
  if (count == 0) return std::nullopt;
  if (decimals < 0) decimals = 0;
  // "1.5" is 15 * 10^5 millionths; "1.2345678" is 12345678 / 10, rounded to 1234568.
  const M m = decimals <= kDecimals ? digits * ten_to(kDecimals - decimals)
                                    : divide_rounded(digits, ten_to(decimals - kDecimals));
  return from_millionths(minus ? -m : m);
}

Decimal6 Decimal6::from_double(double value) {
  bool negative = false;
  const std::string digits = xb::decimal_text(value, kDecimals, negative);
  const std::optional<Decimal6> d = parse(digits);
  if (!d) return {};
  return negative ? from_millionths(-d->m_) : *d;
}

bool Decimal6::fits() const {
  // The limit is 10^19 millionths and is itself excluded, on both sides.
  const M limit = ten_to(kMaxIntegerDigits) * kUnit;
  return m_ < limit && m_ > -limit;
}

Decimal6 operator*(Decimal6 a, Decimal6 b) {
  // Each factor below 10^19 millionths keeps the product inside 128 bits;
  // larger factors are refused by the caller before they get here.
  return Decimal6::from_millionths(divide_rounded(a.m_ * b.m_, kUnit));
}

std::optional<Decimal6> Decimal6::divide(Decimal6 a, Decimal6 b) {
  if (b.m_ == 0) return std::nullopt;
  // Scaling before dividing keeps six decimals: 1 / 2000000 becomes 10^12 / (2 * 10^12), which
  // rounds to 1 millionth.
  M n = a.m_ * kUnit;
  M d = b.m_;
  // divide_rounded needs a positive divisor, so the sign moves to the numerator.
  if (d < 0) {
    n = -n;
    d = -d;
  }
  return from_millionths(divide_rounded(n, d));
}

// One division by 10^8 removes both the extra scale and the percent, so rounding happens once: 200
// and 15 give 3 * 10^15 / 10^8, which is 30.
Decimal6 Decimal6::percent(Decimal6 a, Decimal6 b) { return from_millionths(divide_rounded(a.m_ * b.m_, kUnit * 100)); }

Decimal6 Decimal6::rounded(int decimals) const {
  if (decimals >= kDecimals) return *this;
  if (decimals < 0) decimals = 0;
  const M step = ten_to(kDecimals - decimals);
  return from_millionths(divide_rounded(m_, step) * step);
}

std::string Decimal6::text(int decimals) const {
  if (decimals < 0) decimals = 0;
  if (decimals > kDecimals) decimals = kDecimals;
  // Rounding comes before the split so that a carry reaches the integer part: 9.999 with 2
  // decimals is "10.00". The sign is also taken from the rounded value, so -0.001 gives "0.00".
  const M r = rounded(decimals).m_;
  M whole = (r < 0 ? -r : r) / kUnit;
  M fraction = (r < 0 ? -r : r) % kUnit;
  std::string ints;
  do {
    ints.insert(ints.begin(), static_cast<char>('0' + static_cast<int>(whole % 10)));
    whole /= 10;
  } while (whole > 0);
  std::string out = r < 0 ? "-" : "";
  out += ints;
  if (decimals > 0) {
    std::string frac(kDecimals, '0');
    // Filled from the right over all six places, which keeps leading zeros: 50 millionths become
    // "000050".
    for (int i = kDecimals - 1; i >= 0; --i) {
      frac[static_cast<std::size_t>(i)] = static_cast<char>('0' + static_cast<int>(fraction % 10));
      fraction /= 10;
    }
    out += '.';
    out += frac.substr(0, static_cast<std::size_t>(decimals));
  }
  return out;
}

double Decimal6::to_double() const {
  // Through the text, so the double is the one nearest the decimal.
  return std::stod(text());
}

}  // namespace ui
