/*
 * Keeps one period per runtime and tests whether two dates may form one; X_SETPERIOD does not
 * apply that test itself.
 */
#include "formula/accounts/period.h"

#include "xbase/runtime.h"

namespace formula::accounts {

Period& current_period() { return xb::rt().state<Period>(); }

void X_SETPERIOD(xb::Date start, xb::Date end) {
  Period& p = current_period();
  const bool viewing = p.viewing;
  // Clearing first leaves no old months behind when a date is empty; viewing survives because it
  // does not depend on the dates.
  p = Period{};
  p.viewing = viewing;
  if (start.empty() || end.empty()) return;
  p.set = true;
  p.point = start == end;
  p.first = start.month();
  p.last = end.month();
}

void clear_period() { X_SETPERIOD({}, {}); }

bool period_dates_valid(xb::Date start, xb::Date end) {
  if (start.empty() && end.empty()) return true;
  if (start.empty() || end.empty() || start.year() != end.year()) return false;
  if (start.day_of_month() != 1 || start > end) return false;
  return start == end || end.day_of_month() == xb::days_in_month(end.year(), end.month());
}

}  // namespace formula::accounts
