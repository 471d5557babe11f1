// The two bank runs of the rates catalog, around their bodies (bnr_runs.h),
// with "csch" and "dict" open and "csch" selected:
//
//   CSCH_BNROPE  "Preluare cursuri pentru operatii de la BNR": a period of
//                days, "aaaa.ll.zz" dates, within one year
//   CSCH_BNRREV  "Preluare cursuri pentru reevaluare de la BNR": a period of
//                months "aaaa.ll", within one year; F1 on a month lists
//                "   Perioada   ", the 24 months before the current one,
//                newest first, and types the one chosen
//
// Each: the access test for add; the form with the period and the currency
// list (ten slots "XXX,", by default the first ten currencies of the rows
// dated at most 60 days before the newest one; "Lista monede incorecta !"
// when none is filled or a code is no term of "Moneda"); the period checks;
// the year of the start loaded ("Asteptati, se acceseaza site-ul BNR...";
// its error shown, and the form again); the admitted range; "Preluati ?
// [D/N] : ". Then the log "BNROPE"/"BNRREV" + workstation id + ".TXT" in
// the temporary directory ("Nu pot deschide " + name when it cannot be
// made) with its header, the file lock of "csch" and the event-log lock
// held by one guard to the end on every way out ("*** Erorare blocare
// fisiere" and nothing written when they cannot be had), each row written
// in its own journalled transaction with its event-log entry (the run's
// title as text, "-mod.0" for a cleared revaluation rate), the trailer, and
// the log shown in the viewer. The browse's filter, order and record are
// put back at the end.
#pragma once

#include <string>
#include <vector>

#include "xbase/date.h"

namespace reference {

bool CSCH_BNROPE();
bool CSCH_BNRREV();

// The default currency list of the table (ten slots of "XXX,").
std::string default_currency_list();
// The distinct filled codes of a list, in slot order.
std::vector<std::string> listed_currencies(const std::string& list);
// The list padded back to ten slots.
std::string currency_list_text(const std::vector<std::string>& codes);
// "" or "Lista monede incorecta !".
std::string currency_list_error(const std::string& list);

// The period checks, "" when the period may be run.
std::string operations_period_error(xb::Date start, xb::Date end);
std::string revaluation_period_error(const std::string& start, const std::string& end);

}  // namespace reference
