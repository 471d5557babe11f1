/*
 * Writes numbers and dates as fixed-width field bytes into the caller's buffer. Common values are
 * built digit by digit in place; the rest go through the table layer's own formatting, so both
 * paths must give the same bytes.
 */
#include "engine/field_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "xbase/table/dbf_format.h"

namespace engine {

// As the table layer's exact form: k / 10^decimals read back as the value,
// |k| below 1e14; the digits of |k| with the point set, a minus unless it
// rounds to zero.
bool field_number_text(double value, int width, int decimals, char* out) {
  static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
  const int dec = decimals < 0 ? 0 : decimals;
  const std::size_t w = width < 0 ? 0 : static_cast<std::size_t>(width);
  if (std::isfinite(value) && dec <= 14) {
    const double scale = kScale[dec];
    const double k = std::nearbyint(value * scale);
    // Only a value that reads back exactly takes the short path: 12.5 at one decimal gives k = 125
    // and passes, while 0.126 at two gives 13, reads back as 0.13 and is left to format_number.
    if (std::fabs(k) < 1e14 && k / scale == value) {
      const auto units = static_cast<unsigned long long>(std::fabs(k));
      char digits[24];
      const std::size_t n = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, units).ptr - digits);
      const auto d = static_cast<std::size_t>(dec);
      const bool minus = units != 0 && value < 0;
      // With no digits left of the point a single 0 stands there: -0.05 at two decimals has n = 1,
      // d = 2, so size is 1 + 1 + 3 = 5.
      const std::size_t whole = n > d ? n - d : 1;
      const std::size_t size = (minus ? 1 : 0) + whole + (d > 0 ? d + 1 : 0);
      // Tested before the first byte is written, so a refusal leaves the buffer untouched.
      if (size > w) return false;
      char* p = out;
      std::memset(p, ' ', w - size);
      p += w - size;
      if (minus) *p++ = '-';
      if (n > d) {
        std::memcpy(p, digits, whole);
        p += whole;
      } else {
        *p++ = '0';
      }
      if (d > 0) {
        *p++ = '.';
        if (n < d) {
          // Zeros fill the gap after the point; for -0.05 one zero precedes the digit 5.
          std::memset(p, '0', d - n);
          p += d - n;
        }
        const std::size_t shown = n < d ? n : d;
        std::memcpy(p, digits + n - shown, shown);
      }
      return true;
    }
  }
  const std::string text = xb::dbf::format_number(value, width, decimals);
  if (text.empty()) return false;
  const std::size_t k = text.size() < w ? text.size() : w;
  std::memset(out, ' ', w - k);
  std::memcpy(out + (w - k), text.data(), k);
  return true;
}

void field_date_text(xb::Date date, char* out) {
  int y = 0, m = 0, d = 0;
  if (!date.empty()) date.ymd(y, m, d);
  // The empty date and parts outside these ranges are left to the table layer's text.
  if (date.empty() || y < 0 || m < 1 || m > 12 || d < 1 || d > 31) {
    std::memcpy(out, xb::dbf::date_text(date).data(), 8);
    return;
  }
  y %= 10000;
  const int parts[] = {y / 1000, y / 100 % 10, y / 10 % 10, y % 10, m / 10, m % 10, d / 10, d % 10};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>('0' + parts[i]);
}

}  // namespace engine
