// The record forms of the exchange-rate table "csch" (open and current,
// with "dict" open for the currency checks):
//
//   CSCH_ADD(kind)     the typed add loop: a form per row until Esc, the
//                      date of each pass the one typed on the pass before
//                      (today's on the first); the new row stays current
//   CSCH_EDIT(kind)    the rate of that kind of the current row
//   CSCH_DELETE()      the current row, after "Stergeti ? [D/N] : "
//   CSCH_DELSEL()      every row that passes the browse's typed filters,
//                      after "Stergeti cursurile selectate ? [D,N] : ",
//                      under the file lock and the event-log lock (one log
//                      entry without a record key)
//
// The edit buffer is the PRIVATE CSCH_MONEDA, CSCH_DATAC, CSCH_CURS,
// CSCH_CURSREV, CSCH_NB_UPD. Saves follow the update-counter rule; a row
// written takes ORD from the currency's dictionary term (blanks without
// one).
//
// Checks: the date a date; the currency not empty ("Moneda vida !"), a term
// of rubric "Moneda" ("Moneda INEXISTENTA in DICTIONAR !"), currency + date
// not there yet ("Curs de schimb EXISTENT !"); the rate not negative ("Curs
// negativ !") and within its field ("Curs prea mare pentru cimpul din
// fisier !": the picture and this check follow the width of the open
// table). The plausibility warning: on the first attempt to leave the rate
// after entering it, when the rate of the kind in force the day before (p)
// and the new one (n) are both not 0 and |p - n| x 100 >= 10 x n, computed
// in decimal on values of 6 decimals, the field is refused once with "Curs
// actual difera semnificativ de cursul precedent"; entering it re-arms it.
#pragma once

#include <string>

#include "reference/rates/rates_table.h"
#include "xbase/table/workarea.h"

namespace reference {

bool CSCH_ADD(RateKind kind);
bool CSCH_EDIT(RateKind kind);
bool CSCH_DELETE();
bool CSCH_DELSEL();

// The warning's test on rates of 6 decimals: p and n not 0 and
// |p - n| x 100 >= 10 x n.
bool rate_differs_much(double previous, double typed);

// The picture of a rate field of the open table: its integer positions and
// 6 decimals ("99999.999999" for N(12,6)), with "@Z " for `blank_zero`.
std::string rate_picture(xb::table::WorkArea& area, const char* field, bool blank_zero = false);
// Whether the rate fits that field.
bool rate_fits(xb::table::WorkArea& area, const char* field, double rate);

// Whether the table has a live row of the currency and the day (its record
// and order kept).
bool rate_row_exists(const std::string& currency, xb::Date day);

// The dictionary's rubric of currencies, as sought (12 characters).
std::string currency_rubric();

}  // namespace reference
