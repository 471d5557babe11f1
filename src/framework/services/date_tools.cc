/*
 * Converts dates to and from letter templates, measures differences between dates and accounting
 * periods, and finds working days and due dates. H_CTOD and H_DTOC are the base for the rest:
 * valid_period does a round trip through both, and H_ZISARB reads fixed holidays with H_CTOD.
 * X_CALCSCAD steps through X_ZISARB, which hands the runtime's loaded calendar to H_ZISARB. The
 * calendar and the timer are state kept in the runtime; the other calculations depend on their
 * arguments alone. The registration at the end adapts loosely typed arguments to these functions.
 */
#include "framework/services/date_tools.h"

#include <algorithm>
#include <cctype>

#include "framework/services/end.h"
#include "framework/services/params.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/messages.h"
#include "framework/ui/pull_down.h"
#include "xbase/term/term.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"

namespace services {

namespace {

// Indexed by month number less 1. The names must stay in lower case, because H_CTOD compares them
// with lowered text.
constexpr const char* kMonths[] = {"ianuarie", "februarie", "martie",     "aprilie",   "mai",       "iunie",
                                   "iulie",    "august",    "septembrie", "octombrie", "noiembrie", "decembrie"};
constexpr const char* kWeekdays[] = {"luni", "marti", "miercuri", "joi", "vineri", "simbata", "duminica"};

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void replace_all(std::string& s, std::string_view what, std::string_view with) {
  // The search goes on after the inserted text, so a replacement that contains the searched text
  // cannot loop for ever.
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) {
    s.replace(at, what.size(), with);
  }
}

std::string two(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// The non-working days, one set per runtime. The flag is also set after a failed load, when both
// lists are empty.
struct Calendar {
  bool loaded = false;
  xb::Value weekdays;
  xb::Value holidays;
};

void error_message(const std::string& text) { ui::H_MESERR(text, 0.0); }

}  // namespace

std::string H_DTOC(xb::Date d, std::optional<std::string_view> templ, std::optional<char> fill) {
  if (!templ) return xb::dtoc(d);
  // An empty date is printed as eight fill characters in place of the digits: with '_' the
  // template "zz.ll.aaaa" gives "__.__.____".
  std::string digits = d.empty() ? std::string(8, fill.value_or(' ')) : xb::dtos(d);
  std::string out = lower(*templ);
  // The longer marks go first, or "aa" would eat half of "aaaa". For 5 March 2024 the digits are
  // "20240305", and "zz l..l aaaa" becomes "05 martie 2024".
  replace_all(out, "aaaa", digits.substr(0, 4));
  replace_all(out, "aa", digits.substr(2, 2));
  replace_all(out, "l..l", d.empty() ? std::string() : kMonths[d.month() - 1]);
  replace_all(out, "ll", digits.substr(4, 2));
  replace_all(out, "zz", digits.substr(6, 2));
  return out;
}

xb::Date H_CTOD(std::string_view text_in, std::optional<std::string_view> templ_in) {
  if (!templ_in) return xb::ctod(text_in);
  std::string templ = lower(*templ_in);
  std::string text(text_in);
  // A month name is first rewritten as two digits in the text and as "ll" in the template, so that
  // both have equal lengths again. " 5 martie 2024" with "zz l..l aaaa" becomes " 5 03 2024" with
  // "zz ll aaaa".
  const std::size_t name_at = templ.find("l..l");
  if (name_at != std::string::npos) {
    bool found = false;
    for (int m = 0; m < 12 && !found; ++m) {
      const std::string name = kMonths[m];
      // The size test comes first because substr throws when it starts beyond the end of the text.
      if (name_at <= text.size() && lower(text.substr(name_at, name.size())) == name) {
        text.replace(name_at, name.size(), two(m + 1));
        templ.replace(name_at, 4, "ll");
        found = true;
      }
    }
    if (!found) return {};
  }
  if (text.size() != templ.size()) return {};
  if (templ.find("aa") == std::string::npos || templ.find("ll") == std::string::npos ||
      templ.find("zz") == std::string::npos) {
    return {};
  }
  std::string year, month, day;
  for (std::size_t i = 0; i < templ.size(); ++i) {
    const char t = templ[i];
    const char c = text[i];
    if (t == 'a' || t == 'l' || t == 'z') {
      if (!digit(c) && c != ' ') return {};
      (t == 'a' ? year : t == 'l' ? month : day) += c;
    } else if (t != c) {
      return {};
    }
  }
  // Blanks may stand before a number but not after it: " 5" is accepted as a day, while "5 " and a
  // blank part give the empty date.
  if (year.empty() || month.empty() || day.empty() || year.back() == ' ' || month.back() == ' ' || day.back() == ' ') {
    return {};
  }
  auto number = [](const std::string& s) { return static_cast<int>(xb::val(s).num()); };
  int y = number(year);
  // Two-digit years fall in 1950 to 2049: 50 becomes 1950, and 49 becomes 1949 and then 2049.
  // Years from a four-letter mark are taken as written.
  if (year.size() <= 2) {
    const int epoch = 1950;
    y += 1900;
    if (y < epoch) y += 100;
  }
  return xb::Date::from_ymd(y, number(month), number(day));
}

std::string H_CMONTH(xb::Date d) { return d.empty() ? std::string() : kMonths[d.month() - 1]; }

// Turns a week that starts with Sunday as 1 into one that starts with Monday: Sunday gives (1 + 5)
// % 7 + 1 = 7, and Monday gives (2 + 5) % 7 + 1 = 1.
int H_DOW(xb::Date d) { return d.empty() ? 0 : (d.dow() + 5) % 7 + 1; }

std::string H_CDOW(xb::Date d) { return d.empty() ? std::string() : kWeekdays[H_DOW(d) - 1]; }

xb::Date H_LDOM(xb::Date d) {
  if (d.empty()) return d;
  return xb::Date::from_ymd(d.year(), d.month(), xb::days_in_month(d.year(), d.month()));
}

std::optional<DateDifference> H_DIFDATE(xb::Date later, xb::Date earlier) {
  if (later.empty() || earlier.empty() || later < earlier) return std::nullopt;
  struct Ymd {
    int y, m, d;
  };
  // The last day of a month counts as day 0 of the next month.
  auto working = [](xb::Date date) {
    Ymd w{date.year(), date.month(), date.day_of_month()};
    if (date == H_LDOM(date)) {
      w.d = 0;
      if (++w.m > 12) {
        w.m = 1;
        ++w.y;
      }
    }
    return w;
  };
  Ymd a = working(later);
  const Ymd b = working(earlier);
  // Borrows the length of the month before the later date. From 20 January to 10 March 2024,
  // February lends 29 days: 39 - 20 = 19 days, and 1 month is left.
  if (a.d < b.d) {
    int pm = a.m - 1;
    int py = a.y;
    if (pm < 1) {
      pm = 12;
      --py;
    }
    a.d += xb::days_in_month(py, pm);
    a.m = pm;
    a.y = py;
  }
  DateDifference r;
  r.days = a.d - b.d;
  r.months = a.m - b.m;
  // Borrows a year in the same way, so months stay between 0 and 11. This has to come before the
  // years are subtracted.
  if (r.months < 0) {
    r.months += 12;
    --a.y;
  }
  r.years = a.y - b.y;
  return r;
}

int H_DIFYEAR(xb::Date later, xb::Date earlier) {
  const auto r = H_DIFDATE(later, earlier);
  return r ? r->years : 0;
}

// A result of 0 also stands for an empty date or dates in the wrong order; H_DIFDATE tells these
// apart.
int H_DIFMONTH(xb::Date later, xb::Date earlier) {
  const auto r = H_DIFDATE(later, earlier);
  return r ? r->years * 12 + r->months : 0;
}

int H_DIFDAY(xb::Date later, xb::Date earlier) {
  if (later.empty() || earlier.empty() || later < earlier) return 0;
  return later.day - earlier.day;
}

// Formatting the date back and comparing catches what H_CTOD lets through: "2024. 3" reads as
// March but comes back as "2024.03", so it is not valid.
bool valid_period(std::string_view period) {
  const xb::Date d = H_CTOD(std::string(period) + ".01", "aaaa.ll.zz");
  return !d.empty() && H_DTOC(d, "aaaa.ll") == period;
}

std::string H_ADDPERIOADA(std::string_view period, int months) {
  if (period.find_first_not_of(". ") == std::string_view::npos) return std::string(period);
  if (!valid_period(period)) return {};
  const int year = static_cast<int>(xb::val(period.substr(0, 4)).num());
  const int month = static_cast<int>(xb::val(period.substr(5, 2)).num());
  // Counts months from year 0. "2024.11" plus 3 gives 24302, which is year 2025 with remainder 2,
  // so "2025.02".
  const int count = year * 12 + month + months;
  int y = count / 12;
  int m = count % 12;
  // December leaves remainder 0 and a year too many: "2024.11" plus 1 gives 24300, or 2025 and 0,
  // which is corrected to "2024.12".
  if (m == 0) {
    m = 12;
    --y;
  }
  // This also stops negative counts, whose remainder would not be a month.
  if (y < 1) return {};
  std::string ys = std::to_string(y);
  if (ys.size() < 4) ys.insert(0, 4 - ys.size(), '0');
  return ys + "." + two(m);
}

std::optional<int> H_DIFPERIOADE(std::string_view first, std::string_view second) {
  if (!valid_period(first) || !valid_period(second)) return std::nullopt;
  auto count = [](std::string_view p) {
    return static_cast<int>(xb::val(p.substr(0, 4)).num()) * 12 + static_cast<int>(xb::val(p.substr(5, 2)).num());
  };
  return count(second) - count(first);
}

// Finds Easter in the Julian calendar, then adds the 13 days by which that calendar is behind from
// 1900 to 2099. For 2024, d = 25 and e = 6 give 145, so month 4 and day 22; 22 April plus 13 days
// is 5 May.
xb::Date easter(int y) {
  const int a = y % 4;
  const int b = y % 7;
  const int c = y % 19;
  const int d = (19 * c + 15) % 30;
  const int e = (2 * a + 4 * b - d + 34) % 7;
  const int month = (d + e + 114) / 31;
  const int day = (d + e + 114) % 31 + 1;
  xb::Date julian = xb::Date::from_ymd(y, month, day);
  julian.day += 13;
  return julian;
}

// The seventh Sunday after Easter, 49 days later: 5 May 2024 gives 23 June.
xb::Date pentecost(int year) {
  xb::Date d = easter(year);
  d.day += 49;
  return d;
}

bool H_ZISARB(const xb::Value& date, const xb::Value& weekdays, const xb::Value& holidays) {
  if (!date.is_date()) H_END(1, "parametrul data nu este data calendaristica in h_ZiSarb()");
  if (date.date().empty()) H_END(1, "parametrul data este vid in h_ZiSarb()");
  if (!weekdays.is_array()) H_END(1, "parametrul aZile_Neluc nu este vector in h_ZiSarb()");
  // A week with no working day at all is refused, because the search in X_CALCSCAD would then
  // never find a day to stop on.
  bool all = true;
  for (int wd = 1; wd <= 7 && all; ++wd) {
    all = std::any_of(weekdays.arr().items.begin(), weekdays.arr().items.end(),
                      [&](const xb::Value& v) { return v.deref().num_or(0) == wd; });
  }
  if (all) H_END(1, "toate zilele saptaminii sint marcate ca zile nelucr.in h_ZiSarb() !");
  if (!holidays.is_array()) H_END(1, "parametrul aZile_Sarb nu este vector in h_ZiSarb()");
  const xb::Date d = date.date();
  const int wd = H_DOW(d);
  for (const xb::Value& v : weekdays.arr().items) {
    if (v.deref().num_or(0) == wd) return true;
  }
  const int y = d.year();
  for (const xb::Value& item : holidays.arr().items) {
    // Entries that are not texts are passed over without a message.
    if (!item.deref().is_string()) continue;
    const std::string entry = lower(item.deref().str());
    auto starts = [&](const char* key) { return entry.compare(0, 5, key) == 0; };
    xb::Date day;
    if (starts("rusa1")) {
      day = easter(y);
    } else if (starts("rusa2")) {
      day = easter(y);
      day.day += 1;
    } else if (starts("past1")) {
      day = pentecost(y);
    } else if (starts("past2")) {
      day = pentecost(y);
      day.day += 1;
    } else {
      // Fixed holidays are written month first, without a year: "12.25" is completed with the year
      // of the tested date and means 25 December. An entry that does not fit the template gives
      // the empty date and matches nothing.
      day = H_CTOD(entry + "." + std::to_string(y), "ll.zz.aaaa");
    }
    if (!day.empty() && day == d) return true;
  }
  return false;
}

bool X_INIZISARB() {
  Calendar& c = xb::rt().state<Calendar>();
  // A failed load is told once: empty lists serve until the next call.
  const auto fail = [&c](const char* text) {
    c.weekdays = xb::Value(xb::make_array());
    c.holidays = xb::Value(xb::make_array());
    c.loaded = true;
    error_message(text);
    return false;
  };
  // The names to be read from the section, each with an empty list as its starting value.
  xb::ArrayPtr pairs = xb::make_array({xb::Value(xb::make_array({xb::Value("ZILE_NELUC"), xb::Value(xb::make_array())})),
                                       xb::Value(xb::make_array({xb::Value("ZILE_SARB"), xb::Value(xb::make_array())}))});
  if (!XPARAM_SCT("S_PARAM", std::string("CALENDAR"), *pairs)) {
    return fail("Citire nereusita sectiune CALENDAR din Parametri !");
  }
  xb::Value holidays;
  if (!XPARAM_GV(*pairs, "ZILE_SARB", holidays) || !holidays.is_array()) {
    return fail("Citire nereusita parametru ZILE_SARB !");
  }
  xb::Value weekdays;
  if (!XPARAM_GV(*pairs, "ZILE_NELUC", weekdays) || !weekdays.is_array()) {
    return fail("Citire nereusita parametru ZILE_NELUC !");
  }
  // Stored only after both parameters were read as arrays, so a failed load cannot mix new
  // weekdays with old holidays.
  c.weekdays = weekdays;
  c.holidays = holidays;
  c.loaded = true;
  return true;
}

bool X_ZISARB(xb::Date d) {
  Calendar& c = xb::rt().state<Calendar>();
  // Loaded on first use, so a call before the start-up's load still works.
  if (!c.loaded) X_INIZISARB();
  return H_ZISARB(xb::Value(d), c.weekdays, c.holidays);
}

xb::Date X_CALCSCAD(const xb::Value& start, const xb::Value& days) {
  if (!start.is_date()) H_END(1, "parametrul data_inc nu este de tip data calendaristica in x_CalcScad() !");
  if (!days.is_number()) H_END(1, "parametrul nrzile nu este de tip numeric in x_CalcScad() !");
  xb::Date due = start.date();
  if (due.empty()) return due;  // no start, no due date
  // The extra day is added before the first test, so the due date is at least one day after a
  // start with 0 days. With Saturday and Sunday marked, a Thursday start and 1 day fall on
  // Saturday and move to Monday, if that is not a holiday.
  due.day += static_cast<int>(days.num()) + 1;
  while (X_ZISARB(due)) due.day += 1;
  return due;
}

bool X_HLUNA(const xb::Value& top, const xb::Value& left, const xb::Value& month, bool enter) {
  xb::ArrayPtr commands = xb::make_array();
  for (int m = 1; m <= 12; ++m) {
    std::string text(1, ' ');
    text += two(m);
    text += " - ";
    text += kMonths[m - 1];
    text += ' ';
    commands->items.push_back(ui::H_NEWPCMD(xb::Value(text)));
  }
  // The month may come as a number or as text such as "03"; anything outside 1 to 12 starts the
  // list on January.
  int start = month.is_number() ? static_cast<int>(month.num()) : static_cast<int>(xb::val(month.str_or()).num());
  if (start < 1 || start > 12) start = 1;
  const xb::Value state(xb::make_array({xb::Value(start)}));
  const xb::Value w = ui::H_NEWPULLDOWN("", top, left, {}, {}, xb::Value("Alegere luna"), xb::Value("HELP"),
                                        xb::Value(commands), state);
  // Enter closes the list with a logical true. The test after the popup takes any other result as
  // no choice and leaves the keyboard buffer alone.
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(xb::Value(13), "Enter      - Selectare luna",
                                   xb::Value(xb::make_block([](std::span<const xb::Value>) { return xb::Value(true); }))));
  const xb::Value chosen = ui::H_POPUPWINDOW(w);
  if (!chosen.is_logical() || !chosen.logical()) return false;
  // The list's position is read back from the state array that was handed to the menu; start
  // serves if it holds no number.
  const int m = static_cast<int>(state.arr().at1(1).num_or(start));
  xb::Keyboard& k = xb::keyboard();
  // The order of the keys matters: the field is emptied, then gets the two digits, and only then
  // the optional Enter.
  k.put(537);  // Ctrl Y empties the field
  k.put_text(two(m));
  if (enter) k.put(13);
  return true;
}

std::string X_LUNA(const xb::Value& month) {
  const int m = month.is_number() ? static_cast<int>(month.num())
                                  : static_cast<int>(xb::val(month.str_or()).num());
  return m >= 1 && m <= 12 ? kMonths[m - 1] : std::string();
}

std::string X_LUNAAN(xb::Date d) {
  if (d.empty()) return "Neinitializat !";
  return std::string(kMonths[d.month() - 1]) + " " + std::to_string(d.year());
}

namespace {

struct Timer {
  std::optional<double> start;  // in seconds since the epoch of day numbers
};

// Counting whole days as well lets an interval run past midnight: from 23:59:50 to 00:00:10 is 20
// seconds, not a negative number.
double now_seconds() {
  xb::Clock& c = xb::rt().clock();
  return static_cast<double>(c.today().day) * 86400.0 + c.seconds();
}

// Anything but a text counts as no template, so H_DTOC and H_CTOD then use the plain xb::dtoc and
// xb::ctod.
std::optional<std::string_view> template_arg(const xb::Args& a, std::size_t i) {
  if (a[i].is_string()) return std::string_view(a[i].str());
  return std::nullopt;
}

// A wrong type becomes the empty date, so the caller gets that function's answer for an empty date
// and no error.
xb::Date date_arg(const xb::Args& a, std::size_t i) { return a[i].is_date() ? a[i].date() : xb::Date(); }

}  // namespace

void register_date_tool_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Purity;
  using xb::Value;
  r.add("H_DTOC", [](Args& a) -> Value {
    std::optional<char> fill;
    if (a[2].is_string() && !a[2].str().empty()) fill = a[2].str()[0];
    return Value(H_DTOC(date_arg(a, 0), template_arg(a, 1), fill));
  }, Purity::Pure);
  r.add("H_CTOD", [](Args& a) -> Value { return Value(H_CTOD(a.str(0), template_arg(a, 1))); }, Purity::Pure);
  r.add("H_CMONTH", [](Args& a) -> Value { return Value(H_CMONTH(date_arg(a, 0))); }, Purity::Pure);
  r.add("H_CDOW", [](Args& a) -> Value { return Value(H_CDOW(date_arg(a, 0))); }, Purity::Pure);
  r.add("H_DOW", [](Args& a) -> Value { return Value(H_DOW(date_arg(a, 0))); }, Purity::Pure);
  r.add("H_LDOM", [](Args& a) -> Value { return Value(H_LDOM(date_arg(a, 0))); }, Purity::Pure);
  // The parts go back through the third to fifth arguments, as zeros when there is no difference
  // to give. The logical result tells that case from two equal dates.
  r.add("H_DIFDATE", [](Args& a) -> Value {
    const auto d = a[0].is_date() && a[1].is_date() ? H_DIFDATE(a[0].date(), a[1].date()) : std::nullopt;
    a.set(2, Value(d ? d->years : 0));
    a.set(3, Value(d ? d->months : 0));
    a.set(4, Value(d ? d->days : 0));
    return Value(d.has_value());
  });
  r.add("H_DIFYEAR", [](Args& a) -> Value { return Value(H_DIFYEAR(date_arg(a, 0), date_arg(a, 1))); }, Purity::Pure);
  r.add("H_DIFMONTH", [](Args& a) -> Value { return Value(H_DIFMONTH(date_arg(a, 0), date_arg(a, 1))); },
        Purity::Pure);
  r.add("H_DIFDAY", [](Args& a) -> Value { return Value(H_DIFDAY(date_arg(a, 0), date_arg(a, 1))); }, Purity::Pure);
  r.add("H_ADDPERIOADA", [](Args& a) -> Value {
    if (!a[0].is_string()) return Value("");
    // Tested before the number of months, so an unfilled period comes back unchanged even when the
    // second argument is not a number.
    if (a[0].str().find_first_not_of(". ") == std::string::npos) return Value(a[0].str());
    if (!a[1].is_number()) return Value("");
    return Value(H_ADDPERIOADA(a.str(0), static_cast<int>(a[1].num())));
  }, Purity::Pure);
  r.add("H_DIFPERIOADE", [](Args& a) -> Value {
    const auto d = a[0].is_string() && a[1].is_string() ? H_DIFPERIOADE(a.str(0), a.str(1)) : std::nullopt;
    // The result 0 can mean equal periods or a failure; the third argument tells them apart, being
    // empty on success.
    a.set(2, Value(d ? std::string() : std::string("Tip parametrii incorecti!")));
    return Value(d.value_or(0));
  });
  r.add("H_ZISARB", [](Args& a) -> Value { return Value(H_ZISARB(a[0], a[1], a[2])); });
  r.add("X_INIZISARB", [](Args&) -> Value { return Value(X_INIZISARB()); });
  r.add("X_ZISARB", [](Args& a) -> Value {
    // The wrong type is passed on so that H_ZISARB ends the program with its own message. It tests
    // the date first, so the empty lists are not looked at.
    if (!a[0].is_date()) return Value(H_ZISARB(a[0], Value(xb::make_array()), Value(xb::make_array())));
    return Value(X_ZISARB(a[0].date()));
  });
  r.add("X_CALCSCAD", [](Args& a) -> Value { return Value(X_CALCSCAD(a[0], a[1])); });
  r.add("X_HLUNA", [](Args& a) -> Value { return Value(X_HLUNA(a[0], a[1], a[2], a.logical(3, false))); });
  r.add("X_LUNA", [](Args& a) -> Value { return Value(X_LUNA(a[0])); }, Purity::Pure);
  r.add("X_LUNAAN", [](Args& a) -> Value { return Value(X_LUNAAN(date_arg(a, 0))); }, Purity::Pure);
  r.add("H_DATETIME", [](Args& a) -> Value {
    xb::Clock& c = xb::rt().clock();
    double first = 0;
    double second = 0;
    xb::Date day;
    // The day is read between two readings of the seconds. If the second reading is smaller,
    // midnight has passed and all three are read again.
    do {  // date and time of one and the same day
      first = c.seconds();
      day = c.today();
      second = c.seconds();
    } while (first > second);
    a.set(0, Value(day));
    a.set(1, Value(xb::time_text(second)));
    return Value(true);
  });
  r.add("H_GETDATESEC", [](Args& a) -> Value {
    xb::Clock& c = xb::rt().clock();
    xb::Date day;
    double seconds = 0;
    // Repeats when the date changed while the seconds were read, so the pair cannot join the old
    // day with the new day's seconds.
    do {
      day = c.today();
      seconds = c.seconds();
    } while (c.today() != day);
    a.set(0, Value(day));
    a.set(1, Value(seconds));
    return Value(true);
  });
  // One timer serves the whole runtime, so a second "<" restarts it for everyone. ">" clears it,
  // and any other text gives the seconds since the start, or NIL when it is not running.
  r.add("H_TIMER", [](Args& a) -> Value {
    Timer& t = xb::rt().state<Timer>();
    const std::string op = a.str(0);
    if (op == "<") {
      t.start = now_seconds();
      return Value(0);
    }
    if (op == ">") {
      t.start.reset();
      return Value();
    }
    return t.start ? Value(now_seconds() - *t.start) : Value();
  });
}

}  // namespace services
