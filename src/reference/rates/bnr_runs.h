// The bodies of the two bank runs over the exchange-rate table: what each
// currency's rows become against the bank's rates, and the log lines that
// say so. The frame of a run (forms, locks, the journal, the log file) is
// the caller's; every write goes through the caller's writer, which answers
// false when the row could not be written (the run logs it and goes on).
//
// Operations run, per currency and day d of the period: the bank's rate of
// d (H_GETBNRCURS); a row (currency, d) with another CURS is corrected
// (warning), no row and a rate other than the one in force adds a row
// (information); so rows appear only on the days the rate changes.
//
// Revaluation run, per currency and month m: the month's rate and its
// publication day p (H_GETBNRREEV), the operations rate of p; the other
// rows of m that carry an operations rate get the bank's operations rate
// of their day and no revaluation rate (warnings); a revaluation-only row
// (CURS 0) is left as it is; the row of p gets both (added when missing).
//
// Lines: "*** " error, "*   " warning, "    " information; dates
// "zz.ll.aaaa"; rates STR(x, 9, 6), wider when a rate needs it. Every
// comparison is on rates rounded to 6 decimals.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "xbase/date.h"

namespace reference {

struct RunLog {
  std::vector<std::string> lines;
  int errors = 0;
  int warnings = 0;
  void error(std::string line);
  void warning(std::string line);
  void info(std::string line);
};

struct RateWrite {
  bool add = false;            // a new row; else the row `record`
  std::uint32_t record = 0;
  std::string currency;
  xb::Date day;
  double rate = 0;
  double revaluation = 0;
  std::string journal_text;    // the text of the before-image
};
using RateWriter = std::function<bool(const RateWrite&)>;

// A rate as the log writes it.
std::string log_rate(double rate);

void operations_run_body(const std::vector<std::string>& currencies, xb::Date start, xb::Date end,
                         const std::string& title, RunLog& log, const RateWriter& write);
// Months "aaaa.ll" from `first` to `last`.
void revaluation_run_body(const std::vector<std::string>& currencies, const std::string& first,
                          const std::string& last, const std::string& title, RunLog& log, const RateWriter& write);

// The plain writer: the row's fields set on "csch" (the counter + 1, 999
// wrapping to 0; ORD left as it is), false when the table refuses the
// value (a rate too wide for an older table's field).
bool write_rate_row(const RateWrite& w);

}  // namespace reference
