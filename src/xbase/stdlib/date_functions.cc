// The date and time routines. Today and the time of day come from the
// runtime's clock, so tests can set them.
#include <cmath>

#include "xbase/runtime.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/stdlib/support.h"

namespace xb::stdlib {

namespace {

Value date_fn(Args&) { return Value(rt().clock().today()); }

Value time_fn(Args&) { return Value(time_text(rt().clock().seconds())); }

// SECONDS(): seconds since midnight with hundredths.
Value seconds_fn(Args&) { return Value::number(std::floor(rt().clock().seconds() * 100) / 100, 2); }

Value ctod_fn(Args& a) {
  if (!a[0].is_string()) return arg_error("CTOD", subcode::kCtod, a);
  return Value(ctod(a[0].str()));
}

Value dtoc_fn(Args& a) {
  if (!a[0].is_date()) return arg_error("DTOC", subcode::kDtoc, a);
  return Value(dtoc(a[0].date()));
}

Value dtos_fn(Args& a) {
  if (!a[0].is_date()) return arg_error("DTOS", subcode::kDtos, a);
  return Value(dtos(a[0].date()));
}

Value stod_fn(Args& a) {
  if (a[0].is_nil()) return Value(Date{});
  if (!a[0].is_string()) return arg_error("STOD", subcode::kStod, a);
  return Value(xb::stod(a[0].str()));
}

// YEAR, MONTH, DAY, DOW, CMONTH, CDOW: a date in, 0 or "" for the empty date.
template <class F>
NativeFn date_part(std::string_view name, int code, F part) {
  return [name, code, part](Args& a) -> Value {
    if (!a[0].is_date()) return arg_error(name, code, a);
    return Value(part(a[0].date()));
  };
}

// The date argument at `i`, today when absent; false for another type.
bool date_or_today(const Args& a, std::size_t i, Date& d) {
  if (a[i].is_nil()) {
    d = rt().clock().today();
    return true;
  }
  if (!a[i].is_date()) return false;
  d = a[i].date();
  return true;
}

// DATETIME([date], [time]): the date as DTOC and the time of day "hh:mm:ss",
// today and now by default.
Value datetime(Args& a) {
  Date d;
  if (!date_or_today(a, 0, d) || !(a[1].is_nil() || a[1].is_string())) {
    return arg_error("DATETIME", subcode::kDateArith, a);
  }
  const std::string time = a[1].is_string() ? a[1].str() : time_text(rt().clock().seconds());
  return Value(dtoc(d) + " " + time);
}

// SECS([time]): the seconds of "hh:mm:ss"; a number is taken as it is; now
// (whole seconds) when absent.
Value secs(Args& a) {
  const Value& v = a[0];
  if (v.is_nil()) return Value::number(std::floor(rt().clock().seconds()), 0);
  if (v.is_number()) return Value::number(std::floor(v.num()), 0);
  if (!v.is_string()) return arg_error("SECS", subcode::kDateArith, a);
  return Value::number(time_seconds(v.str()), 0);
}

// ADDMONTH([date], months): the date months later, clamped to the month end;
// ADDMONTH(months) counts from today.
Value addmonth(Args& a) {
  Date d;
  std::size_t months_at = 1;
  if (a[0].is_number()) {
    d = rt().clock().today();
    months_at = 0;
  } else if (!date_or_today(a, 0, d)) {
    return arg_error("ADDMONTH", subcode::kDateArith, a);
  }
  const long long months = int_arg(a, months_at, 0);
  if (months > 120000 || months < -120000) return Value(Date{});
  return Value(add_months(d, static_cast<int>(months)));
}

// SECONDSSLEEP(seconds): waits through the runtime's clock.
Value secondssleep(Args& a) {
  const double s = a.num(0, 0);
  if (std::isfinite(s) && s > 0) rt().clock().sleep(s);
  return Value();
}

}  // namespace

void register_date_functions(Registry& r) {
  const Purity pure = Purity::Pure;
  r.add("DATE", date_fn, pure);
  r.add("TIME", time_fn, pure);
  r.add("SECONDS", seconds_fn, pure);
  r.add("CTOD", ctod_fn, pure);
  r.add("DTOC", dtoc_fn, pure);
  r.add("DTOS", dtos_fn, pure);
  r.add("STOD", stod_fn, pure);
  // The classic display widths of their numbers: 5 for a year, 3 for a month or day.
  r.add("YEAR", date_part("YEAR", subcode::kYear, [](Date d) { return sized_whole(d.year(), 5); }), pure);
  r.add("MONTH", date_part("MONTH", subcode::kMonth, [](Date d) { return sized_whole(d.month(), 3); }), pure);
  r.add("DAY", date_part("DAY", subcode::kDay, [](Date d) { return sized_whole(d.day_of_month(), 3); }), pure);
  r.add("DOW", date_part("DOW", subcode::kDow, [](Date d) { return d.dow(); }), pure);
  r.add("CMONTH", date_part("CMONTH", subcode::kCmonth, month_name), pure);
  r.add("CDOW", date_part("CDOW", subcode::kCdow, weekday_name), pure);
  r.add("DATETIME", datetime, pure);
  r.add("SECS", secs, pure);
  r.add("ADDMONTH", addmonth, pure);
  r.add("SECONDSSLEEP", secondssleep);
}

}  // namespace xb::stdlib
