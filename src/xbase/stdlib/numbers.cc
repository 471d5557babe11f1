#include "xbase/stdlib/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "xbase/runtime.h"

namespace xb {

namespace {

constexpr int kMaxDecimals = 99;

// A non-negative decimal: 0.<digits> x 10^point. "1234.5" is digits "12345",
// point 4; zero has no digits.
struct Decimal {
  std::string digits;
  int point = 0;
};

// The shortest decimal form of |v| (v finite).
Decimal shortest_decimal(double v) {
  Decimal d;
  v = std::fabs(v);
  if (v == 0) return d;
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = text.find('e');
  for (char c : text.substr(0, e)) {
    if (c != '.') d.digits += c;
  }
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
  d.point = exponent + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Rounds half away from zero, keeping `decimals` digits after the point
// (negative: rounds to tens, hundreds...).
void round_decimal(Decimal& d, int decimals) {
  const long keep = static_cast<long>(d.point) + decimals;
  if (keep >= static_cast<long>(d.digits.size())) return;
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    std::size_t i = d.digits.size();
    while (i > 0 && d.digits[i - 1] == '9') {
      d.digits[i - 1] = '0';
      --i;
    }
    if (i == 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    } else {
      ++d.digits[i - 1];
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

double to_double(const Decimal& d) {
  if (d.digits.empty()) return 0;
  const std::string text = d.digits + "e" + std::to_string(d.point - static_cast<int>(d.digits.size()));
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

std::string fixed_text(const Decimal& d, int decimals) {
  std::string out;
  if (d.point <= 0) {
    out.assign(1, '0');
  } else {
    for (int i = 0; i < d.point; ++i) out += i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
  }
  if (decimals > 0) {
    out += '.';
    for (int j = 0; j < decimals; ++j) {
      const int i = d.point + j;
      out += i >= 0 && i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
    }
  }
  return out;
}

int default_decimals() { return has_rt() ? rt().settings.decimals : 2; }

}  // namespace

// The result is the one the shortest form rounded gives: that form and
// k / 10^decimals both read back as the value, so they lie within one binary
// step of it, less than a tenth of 10^-decimals at this size, and the
// shortest form has no digit below k's last one.
bool exact_decimal_text(double value, int decimals, std::string& out, bool& negative) {
  static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
  if (decimals < 0 || decimals > 14) return false;
  const double scale = kScale[decimals];
  const double k = std::nearbyint(value * scale);
  if (!(std::fabs(k) < 1e14) || k / scale != value) return false;
  const auto units = static_cast<unsigned long long>(std::fabs(k));
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, units);
  const std::string_view digits(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t dec = static_cast<std::size_t>(decimals);
  out.clear();
  if (digits.size() <= dec) {
    out.assign(1, '0');
    out += '.';
    out.append(dec - digits.size(), '0');
    out += digits;
  } else {
    out.assign(digits.substr(0, digits.size() - dec));
    if (dec > 0) {
      out += '.';
      out += digits.substr(digits.size() - dec);
    }
  }
  negative = units != 0 && value < 0;
  return true;
}

int shown_decimals(const Number& n) {
  if (has_rt() && rt().settings.fixed) return rt().settings.decimals;
  if (n.decimals >= 0) return n.decimals;
  return std::isfinite(n.value) && n.value == std::trunc(n.value) ? 0 : default_decimals();
}

std::string decimal_text(double value, int decimals, bool& negative) {
  negative = false;
  if (!std::isfinite(value)) return {};
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  if (std::string exact; exact_decimal_text(value, decimals, exact, negative)) return exact;
  Decimal d = shortest_decimal(value);
  round_decimal(d, decimals);
  negative = value < 0 && !d.digits.empty();
  return fixed_text(d, decimals);
}

std::string str_number(const Number& n, int width, int decimals) {
  int dec;
  if (decimals >= 0) {
    dec = decimals;
  } else if (width >= 0) {
    dec = 0;
  } else {
    dec = shown_decimals(n);
  }
  dec = std::clamp(dec, 0, kMaxDecimals);
  int w = width;
  if (w < 0) {
    if (n.width > 0 && decimals < 0) {
      w = n.width;
    } else {
      w = (std::fabs(n.value) >= 1e10 ? 20 : 10) + (dec > 0 ? dec + 1 : 0);
    }
  }
  bool negative = false;
  std::string text = decimal_text(n.value, dec, negative);
  if (negative) text.insert(text.begin(), '-');
  if (text.empty() || static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

namespace {

// The short way of round_half_away, for |value| * 10^decimals below 2^31
// whose fraction lies clearly off one half: the shortest form scaled lies
// within about 2^-21 of the product computed (half a binary step of the
// value, times 10^decimals, and the product's own rounding), so it rounds to
// the same whole number k; k / 10^decimals, two exact doubles divided, is
// the double nearest to that decimal, as reading its digits back gives.
// False (nothing set) for any other value.
bool round_half_away_short(double value, int decimals, double& out) {
  static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
  if (decimals < 0 || decimals > 14) return false;
  const double scale = kScale[decimals];
  const double x = std::fabs(value) * scale;
  if (!(x < 2147483648.0)) return false;
  const double whole = std::floor(x);
  const double fraction = x - whole;
  if (std::fabs(fraction - 0.5) <= 0x1p-18) return false;
  const double k = fraction > 0.5 ? whole + 1 : whole;
  const double r = k / scale;
  out = value < 0 && r != 0 ? -r : r;
  return true;
}

}  // namespace

double round_half_away(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  if (double r; round_half_away_short(value, decimals, r)) return r;
  Decimal d = shortest_decimal(value);
  round_decimal(d, std::clamp(decimals, -400, 400));
  const double r = to_double(d);
  return value < 0 && r != 0 ? -r : r;
}

bool is_decimal_number(double value, int decimals) {
  if (!std::isfinite(value)) return true;
  const double r = round_half_away(value, decimals);
  const auto step = [](double x) { return std::nextafter(x, HUGE_VAL) - x; };
  const double unit = std::pow(10.0, -std::clamp(decimals, -400, 400));
  // A few binary steps of the number itself, and of the largest amounts kept
  // (below 1e12: a sum of two of them that nearly cancel carries their
  // steps), but never more than a fiftieth of the unit.
  const double own = 4 * step(std::max(std::fabs(value), std::fabs(r)));
  const double tolerance = std::min(std::max(own, std::min(4 * step(1e12), unit / 50)), unit / 2);
  return std::fabs(value - r) <= tolerance;
}

Value round_number(double value, int decimals) {
  return Value::number(round_half_away(value, decimals), std::clamp(decimals, 0, kMaxDecimals));
}

std::string number_text(const Number& n) {
  const std::string s = str_number(n);
  return s.substr(std::min(s.find_first_not_of(' '), s.size()));
}

bool is_numeric_text(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  int digits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  while (i < n && text[i] == ' ') ++i;
  return digits > 0 && i == n;
}

namespace {

// A display width within what a Number holds; 0 (the default width) beyond.
std::int8_t display_width(std::size_t width) {
  return width <= 127 ? static_cast<std::int8_t>(width) : 0;
}

}  // namespace

Value val(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t integer_from = i;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
  const std::string_view integer = text.substr(integer_from, i - integer_from);
  const std::size_t integer_width = std::max<std::size_t>(3, integer.size() + (negative ? 1 : 0));
  std::string_view fraction;
  if (i < n && text[i] == '.') {
    const std::size_t fraction_from = ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
    fraction = text.substr(fraction_from, i - fraction_from);
  }
  const int decimals = static_cast<int>(std::min<std::size_t>(fraction.size(), kMaxDecimals));
  const std::int8_t width = display_width(integer_width + (decimals > 0 ? static_cast<std::size_t>(decimals) + 1 : 0));
  if (integer.empty() && fraction.empty()) return Value::number(0, 0, 3);
  double v = 0;
  if (integer.size() + fraction.size() <= 15) {
    // At most 15 digits: their integer is exact and so is the power of ten,
    // so the quotient is the correctly rounded double of the decimal, as
    // from_chars gives it.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::uint64_t k = 0;
    for (const char c : integer) k = k * 10 + static_cast<std::uint64_t>(c - '0');
    for (const char c : fraction) k = k * 10 + static_cast<std::uint64_t>(c - '0');
    v = static_cast<double>(k) / kPowers[fraction.size()];
  } else {
    std::string number(integer.empty() ? "0" : integer);
    if (!fraction.empty()) number.append(1, '.').append(fraction);
    const auto res = std::from_chars(number.data(), number.data() + number.size(), v);
    if (res.ec == std::errc::result_out_of_range) v = HUGE_VAL;
  }
  return Value::number(negative && v != 0 ? -v : v, decimals, width);
}

Value sized_whole(double value, int width) {
  bool negative = false;
  const std::string digits = decimal_text(value, 0, negative);
  const std::size_t needed = digits.size() + (negative ? 1 : 0);
  return Value::number(value, 0, display_width(std::max(needed, static_cast<std::size_t>(std::max(width, 0)))));
}

}  // namespace xb
