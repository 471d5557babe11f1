// The accounting period that the account functions read: the months from
// the start month m1 to the end month m2 of one year, whether a period is
// set at all, and whether it is a point period (start and end the same
// day, the first of a month). One per runtime, set by OPEN_FDB through
// X_SETPERIOD and kept until the next one; until then no period is set.
//
// A period's dates are acceptable when both are empty (no period: the
// functions give 0), or when they lie in the same year, the start is the
// first day of a month, the start is not after the end, and, unless the two
// are the same day, the end is the last day of its month.
#pragma once

#include "xbase/date.h"

namespace formula::accounts {

struct Period {
  bool set = false;    // both dates present
  bool point = false;  // start == end
  int first = 0;       // m1
  int last = 0;        // m2
  bool viewing = false;  // the balance screen shows an account
};

// The running runtime's period.
Period& current_period();

// X_SETPERIOD: both dates present sets the months; otherwise no period.
void X_SETPERIOD(xb::Date start, xb::Date end);
// No period (a failed opening).
void clear_period();

bool period_dates_valid(xb::Date start, xb::Date end);

}  // namespace formula::accounts
