/*
 * Does decimal arithmetic on digit strings with a power of ten, so products, rounding and
 * comparison come out as on paper. Numbers enter from a double or from text, pass through times()
 * and rounded(), and leave as a sign from compare() or as a double again. New numbers are built
 * digit by digit and then put through normalized(), the form compare_magnitude() relies on.
 */
#include "formula/extraction/exact_decimal.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace formula::extraction {
namespace {

// The significant digits of a double that are the number's own; those
// past them are left over from binary arithmetic (0.1 + 0.2 gives
// 0.30000000000000004).
constexpr int kSignificant = 15;

// Strips zeros at both ends; the trailing ones move into the exponent: "00120" with -2 becomes
// "12" with -1. All zeros give the default number, so a negative zero loses its sign.
ExactDecimal normalized(ExactDecimal d) {
  const auto first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) return {};
  const auto last = d.digits.find_last_not_of('0');
  d.exponent += static_cast<int>(d.digits.size() - 1 - last);
  d.digits = d.digits.substr(first, last - first + 1);
  return d;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// -1, 0 or 1 comparing |a| with |b| (both normalized).
int compare_magnitude(const ExactDecimal& a, const ExactDecimal& b) {
  // The place of the first digit: "12" with exponent -1 (1.2) gives 1, "95" with -2 (0.95) gives
  // 0, so 1.2 is greater although its digits sort lower.
  const long lead_a = static_cast<long>(a.digits.size()) + a.exponent;
  const long lead_b = static_cast<long>(b.digits.size()) + b.exponent;
  if (lead_a != lead_b) return lead_a < lead_b ? -1 : 1;
  const int c = a.digits.compare(b.digits);  // same leading place: digit by digit
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

std::optional<ExactDecimal> exact_of(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, kSignificant - 1);
  if (error != std::errc()) return std::nullopt;
  // "-d.ddde+XX": the value's significant digits.
  ExactDecimal d;
  const char* p = buffer;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  int after_point = 0;
  bool point = false;
  for (; p < end && *p != 'e'; ++p) {
    if (*p == '.') {
      point = true;
    } else {
      d.digits += *p;
      after_point += point ? 1 : 0;
    }
  }
  int exponent = 0;
  // from_chars accepts a minus but no plus, so the plus is stepped over.
  if (p < end) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
  // 0.1 + 0.2 prints as 3.00000000000000e-01: 14 digits after the point make the exponent -15,
  // which normalized() turns into "3" with -1.
  d.exponent = exponent - after_point;
  return normalized(std::move(d));
}

std::optional<ExactDecimal> parse_decimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  ExactDecimal d;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) d.negative = text[i++] == '-';
  bool any = false, point = false;
  for (; i < text.size() && (is_digit(text[i]) || (text[i] == '.' && !point)); ++i) {
    if (text[i] == '.') {
      point = true;
      continue;
    }
    any = true;
    d.digits += text[i];
    d.exponent -= point ? 1 : 0;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  // A second point or a letter ends the digit loop and leaves text over, and "." has no digit:
  // both are refused, while "5." and ".5" pass.
  if (!any || i != text.size()) return std::nullopt;
  return normalized(std::move(d));
}

ExactDecimal times(const ExactDecimal& a, const ExactDecimal& b) {
  if (a.digits.empty() || b.digits.empty()) return {};
  std::vector<int> sum(a.digits.size() + b.digits.size(), 0);  // by place, lowest first
  for (std::size_t i = 0; i < a.digits.size(); ++i) {
    for (std::size_t j = 0; j < b.digits.size(); ++j) {
      sum[(a.digits.size() - 1 - i) + (b.digits.size() - 1 - j)] += (a.digits[i] - '0') * (b.digits[j] - '0');
    }
  }
  // m by n digits give at most m + n, so the top place needs no carry out. For 25 x 4 the places
  // 20, 8, 0 become 0, 0, 1, read from the top as "100".
  for (std::size_t k = 0; k + 1 < sum.size(); ++k) {
    sum[k + 1] += sum[k] / 10;
    sum[k] %= 10;
  }
  ExactDecimal d;
  d.negative = a.negative != b.negative;
  d.exponent = a.exponent + b.exponent;
  for (auto it = sum.rbegin(); it != sum.rend(); ++it) d.digits += static_cast<char>('0' + *it);
  return normalized(std::move(d));
}

ExactDecimal rounded(const ExactDecimal& d, int decimals) {
  if (d.digits.empty() || d.exponent >= -decimals) return d;
  const std::size_t drop = static_cast<std::size_t>(-decimals - d.exponent);  // places below the last kept one
  const std::size_t length = d.digits.size();
  ExactDecimal r;
  r.negative = d.negative;
  r.exponent = -decimals;
  if (drop > length) return normalized(r);  // below half of the last kept place
  r.digits = d.digits.substr(0, length - drop);
  // The first dropped digit decides. 9.995 to 2 decimals keeps "999" and drops '5': the nines turn
  // to zeros and a 1 goes in front, "1000" with exponent -2. With no digit kept, 0.07 to 1 decimal
  // becomes 0.1 the same way.
  if (d.digits[length - drop] >= '5') {
    std::size_t k = r.digits.size();
    while (k > 0 && r.digits[k - 1] == '9') r.digits[--k] = '0';
    if (k == 0) {
      r.digits.insert(r.digits.begin(), '1');
    } else {
      ++r.digits[k - 1];
    }
  }
  return normalized(r);
}

int compare(const ExactDecimal& a, const ExactDecimal& b) {
  const int sign_a = a.digits.empty() ? 0 : a.negative ? -1 : 1;
  const int sign_b = b.digits.empty() ? 0 : b.negative ? -1 : 1;
  if (sign_a != sign_b) return sign_a < sign_b ? -1 : 1;
  if (sign_a == 0) return 0;
  const int m = compare_magnitude(a, b);
  return sign_a < 0 ? -m : m;
}

double to_double(const ExactDecimal& d) {
  if (d.digits.empty()) return 0;
  const std::string text = (d.negative ? "-" : "") + d.digits + "e" + std::to_string(d.exponent);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace formula::extraction
