// The two listings of the exchange-rate catalog ("Listare selectiva"),
// chosen by the browse's current order, of the rows its typed filters let
// through (the caller's PRIVATE X_WFILE), printed through X_LIST:
//
//   order 1: one line per row, "Data" (the date after 7 blanks) and
//            "     Curs de schimb operatii    " with "      1 " + currency
//            + " = " + the rate + " LEI"; the revaluation listing ("    Curs
//            de schimb reevaluare   ") lists only rows whose CURSREV is
//            above 0.
//   order 2: print code "CSCH", title "Cursuri de schimb operatii" (or
//            "... reevaluare"), a table of dates by currencies: the terms of
//            "Moneda" (at most INT((printable width - 22) / 10)), each a
//            column of 9 headed "   " + code + "   ", with a blank margin of
//            ROUND((60 - (12 + 10 n)) / 2, 0) on both sides when 12 + 10 n
//            is below 60; an opening line for the day before the first
//            date and a closing line for the last, both without a date and
//            with every currency's rate in force, and between them a line
//            per distinct date of the selection: the rate of the currencies
//            that have a row of that kind on that date, "    -    " for the
//            others. Rates are looked up on the whole table.
//
// Rates print as STR(x, 9, 6); a rate of 100 or more takes the width it
// needs, and every currency column of the table widens to 12 then, so a
// rate is never printed as asterisks.
#pragma once

#include <string>
#include <vector>

#include "reference/rates/rates_table.h"
#include "xbase/date.h"

namespace reference {

bool CSCH_PRINT(RateKind kind);

// The order-2 table as text lines: the heading line, then the opening, date
// and closing lines.
std::vector<std::string> rate_table_lines(RateKind kind, const std::vector<std::string>& currencies,
                                          const std::vector<xb::Date>& dates, int printable_width);

// The order-1 line of the current row.
std::string rate_list_text(RateKind kind);

}  // namespace reference
