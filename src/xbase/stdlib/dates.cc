/*
 * Turns dates into text and back, shifts them by whole months and formats times of day. Formatting
 * and parsing in the SET DATE style share one path: the settings are read afresh on each call, the
 * century setting rewrites the year run, and the resulting format drives either the output or the
 * order in which numbers are read. The "yyyymmdd" and time conversions ignore those settings. Text
 * that can't be read as a date gives the empty date, not an error.
 */
#include "xbase/stdlib/dates.h"

#include <cmath>
#include <cstdio>

#include "xbase/runtime.h"

namespace xb {

namespace {

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// `width` digits of a number, keeping its last ones ("2025" in 2 -> "25").
std::string digits(int value, std::size_t width) {
  std::string s = std::to_string(value);
  // Short numbers are padded with zeros on the left: 7 in 2 gives "07".
  if (s.size() < width) return std::string(width - s.size(), '0') + s;
  return s.substr(s.size() - width);
}

// The defaults here apply when no runtime exists; otherwise current_settings replaces all three.
struct DateSettings {
  std::string format = "dd/mm/yyyy";
  int epoch = 1950;
  bool century = true;
};

DateSettings current_settings() {
  DateSettings s;
  if (has_rt()) {
    s.format = rt().settings.date_format;
    s.epoch = rt().settings.epoch;
    s.century = rt().settings.century;
  }
  return s;
}

std::string apply_century(const std::string& format, bool century) {
  std::string out;
  std::size_t i = 0;
  bool done = false;
  while (i < format.size()) {
    // Only the first year run is rewritten: with century on, "dd/mm/yy" becomes "dd/mm/yyyy".
    // Later ones are copied as they stand.
    if (lower_ascii(format[i]) == 'y' && !done) {
      std::size_t j = i;
      while (j < format.size() && lower_ascii(format[j]) == 'y') ++j;
      out += century ? "yyyy" : "yy";
      i = j;
      done = true;
    } else {
      out += format[i++];
    }
  }
  return out;
}

}  // namespace

std::string date_format() {
  const DateSettings s = current_settings();
  return apply_century(s.format, s.century);
}

std::string dtoc(Date d) {
  const std::string format = date_format();
  int year = 0, month = 0, day = 0;
  d.ymd(year, month, day);
  std::string out;
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = lower_ascii(format[i]);
    if (c != 'd' && c != 'm' && c != 'y') {
      out += format[i++];
      continue;
    }
    std::size_t j = i;
    while (j < format.size() && lower_ascii(format[j]) == c) ++j;
    const std::size_t width = j - i;
    if (d.empty()) {
      out.append(width, ' ');
    } else {
      out += digits(c == 'd' ? day : c == 'm' ? month : year, width);
    }
    i = j;
  }
  return out;
}

Date ctod(std::string_view text) {
  const DateSettings s = current_settings();
  const std::string format = apply_century(s.format, s.century);
  // The order of day, month and year in the format.
  char order[3] = {0, 0, 0};
  int parts = 0;
  for (char ch : format) {
    const char c = lower_ascii(ch);
    if (c != 'd' && c != 'm' && c != 'y') continue;
    bool seen = false;
    for (int k = 0; k < parts; ++k) seen = seen || order[k] == c;
    // Repeated letters are skipped, which also keeps `parts` from passing the three slots of
    // `order`.
    if (!seen) order[parts++] = c;
  }
  if (parts != 3) return Date{};

  long value[3] = {0, 0, 0};
  int count[3] = {0, 0, 0};
  int group = 0;
  for (std::size_t i = 0; i < text.size() && group < 3;) {
    if (text[i] >= '0' && text[i] <= '9') {
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Accumulating stops after nine digits so the value can't overflow, while `count` goes on
        // to record the written length.
        if (count[group] < 9) value[group] = value[group] * 10 + (text[i] - '0');
        ++count[group];
        ++i;
      }
      ++group;
    } else {
      ++i;
    }
  }
  // Text after the third number is ignored, so a time following the date does no harm.
  if (group < 3) return Date{};

  long year = 0, month = 0, day = 0;
  int year_digits = 0;
  for (int k = 0; k < 3; ++k) {
    if (order[k] == 'd') day = value[k];
    if (order[k] == 'm') month = value[k];
    if (order[k] == 'y') year = value[k], year_digits = count[k];
  }
  // The written length decides, not the value: "0049" stays year 49. With epoch 1950, "50" gives
  // 1950, while "49" first gives 1949, which is below the epoch, and so becomes 2049.
  if (year_digits <= 2) {
    year += s.epoch / 100 * 100;
    if (year < s.epoch) year += 100;
  }
  if (year > 9999 || month > 12 || day > 31) return Date{};
  return Date::from_ymd(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
}

std::string dtos(Date d) {
  if (d.empty()) return std::string(8, ' ');
  int year = 0, month = 0, day = 0;
  d.ymd(year, month, day);
  return digits(year, 4) + digits(month, 2) + digits(day, 2);
}

Date stod(std::string_view text) {
  if (text.size() < 8) return Date{};
  int v[8];
  for (int i = 0; i < 8; ++i) {
    // Only the first eight characters are examined; whatever follows them is ignored.
    if (text[i] < '0' || text[i] > '9') return Date{};
    v[i] = text[i] - '0';
  }
  return Date::from_ymd(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

Date add_months(Date d, int months) {
  if (d.empty()) return d;
  int year = 0, month = 0, day = 0;
  d.ymd(year, month, day);
  // Months are counted from year 0 with January as 0. For 31 January 2025 plus 1, 24300 + 0 + 1 =
  // 24301, which splits into year 2025 and month 2, and the day drops to 28.
  const long total = static_cast<long>(year) * 12 + (month - 1) + months;
  // Keeps the result within years 1 to 9999, and the division and remainder below on positive
  // numbers.
  if (total < 12 || total >= 10000L * 12) return Date{};
  const int y = static_cast<int>(total / 12);
  const int m = static_cast<int>(total % 12) + 1;
  const int last = days_in_month(y, m);
  return Date::from_ymd(y, m, day > last ? last : day);
}

std::string month_name(Date d) {
  static const char* const kNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  return d.empty() ? std::string() : kNames[d.month() - 1];
}

std::string weekday_name(Date d) {
  static const char* const kNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  return d.empty() ? std::string() : kNames[d.dow() - 1];
}

std::string time_text(double seconds) {
  // Negative or non-finite input shows as "00:00:00", and whole days are dropped: 90061 gives
  // "01:01:01".
  long s = std::isfinite(seconds) && seconds > 0 ? static_cast<long>(seconds) % 86400 : 0;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

double time_seconds(std::string_view text) {
  long part[3] = {0, 0, 0};
  int k = 0;
  for (std::size_t i = 0; i < text.size() && k < 3; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      // Parts aren't held to clock ranges: "1:90:00" gives 9000. Characters other than digits and
      // colons are skipped.
      if (part[k] < 1000000) part[k] = part[k] * 10 + (c - '0');
    } else if (c == ':') {
      ++k;
    }
  }
  return static_cast<double>(part[0] * 3600 + part[1] * 60 + part[2]);
}

}  // namespace xb
