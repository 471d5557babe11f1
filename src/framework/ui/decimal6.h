// Exact decimal amounts of 6 decimals for the calculator: a signed count of
// millionths in a 128-bit integer, so sums, differences and products are
// exact and never show a binary artefact (0.1 + 0.2 is 0.300000). A
// quotient or a percentage is rounded half away from zero to 6 decimals
// (1 / 2000000 is 0.000001).
//
// The calculator shows at most 13 integer digits ("9999999999999.999999"):
// a result beyond that is refused (`fits` false) and the caller keeps its
// accumulator.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui {

class Decimal6 {
 public:
  using Millionths = __int128;
  static constexpr int kDecimals = 6;
  static constexpr int kMaxIntegerDigits = 13;

  Decimal6() = default;
  static Decimal6 from_millionths(Millionths m) {
    Decimal6 d;
    d.m_ = m;
    return d;
  }
  // A typed or read number: optional "-", digits, optional "." and digits;
  // more than 6 decimals round half away from zero. Nothing for any other
  // text or more than 30 digits.
  static std::optional<Decimal6> parse(std::string_view text);
  // A runtime number through its shortest decimal text (never its binary
  // expansion).
  static Decimal6 from_double(double value);

  Millionths millionths() const { return m_; }
  bool zero() const { return m_ == 0; }
  bool negative() const { return m_ < 0; }
  // At most 13 integer digits.
  bool fits() const;

  // Nothing when the divisor is 0.
  friend Decimal6 operator+(Decimal6 a, Decimal6 b) { return from_millionths(a.m_ + b.m_); }
  friend Decimal6 operator-(Decimal6 a, Decimal6 b) { return from_millionths(a.m_ - b.m_); }
  friend Decimal6 operator*(Decimal6 a, Decimal6 b);
  static std::optional<Decimal6> divide(Decimal6 a, Decimal6 b);
  // a * b / 100.
  static Decimal6 percent(Decimal6 a, Decimal6 b);
  friend bool operator==(Decimal6 a, Decimal6 b) { return a.m_ == b.m_; }

  // Rounded half away from zero to `decimals` (0..6).
  Decimal6 rounded(int decimals) const;
  // "-12.500000" with `decimals` decimals (0..6), after rounding to them.
  std::string text(int decimals = kDecimals) const;
  double to_double() const;

 private:
  Millionths m_ = 0;
};

}  // namespace ui
