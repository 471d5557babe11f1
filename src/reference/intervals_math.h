// The arithmetic of interval functions, apart from any table: the value of
// a function for an argument (direct) and the gross amount of a net amount
// under a progressive function (inverse). Both walk the intervals in the
// order given (the key order: ascending lower limit) and the first that
// matches answers.
//
// Direct, by the function's type letter:
//   F  ARGI <= x < ARGS                    value CFIX
//   I  ROUND(ARGI,0) <= x <= ROUND(ARGS,0)  value CFIX (x itself not rounded)
//   P  (and any other letter) ARGI <= x <= ARGS, value CFIX + (x-ARGI)*CPRO/100,
//      not rounded
//
// Inverse (the type plays no part): for a net amount y,
//   CPRO = 100: matches when y and ARGI - CFIX agree to the cent; gross ARGI;
//   otherwise r = CPRO/100, gross = ROUND((y + CFIX - ARGI*r) / (1 - r), 0),
//   half away from zero, worked in decimal when the amounts are whole cents,
//   and the interval matches when ARGI <= gross <= ARGS.
// tax = gross - y (to the cent when y is a cent amount). The gross is a whole
// amount by rule, so its tax may differ from the function's own by less than
// half a unit over (1 - r). A negative y matches nothing.
#pragma once

#include <span>

namespace reference {

struct Interval {
  double argi = 0;  // lower limit
  double args = 0;  // upper limit
  double cfix = 0;  // fixed amount
  double cpro = 0;  // percentage
};

struct DirectAnswer {
  bool found = false;
  int index = -1;  // the interval that answered
  double value = 0;
};

struct InverseAnswer {
  bool found = false;
  int index = -1;
  double gross = 0;
  double tax = 0;
};

DirectAnswer direct_value(char type, std::span<const Interval> intervals, double x);
InverseAnswer inverse_value(std::span<const Interval> intervals, double y);

}  // namespace reference
