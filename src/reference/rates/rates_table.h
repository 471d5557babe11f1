// The exchange-rate table CSCH (alias "csch"): per currency and date the
// operations rate and the revaluation rate, lei for one unit, 0 meaning
// "none on this row". A rate holds from its row's date until the
// currency's next row that carries a rate of the same kind.
//
// Orders: 1 MONEDA+DESCEND(DTOS(DATAC)) (a currency's rows newest first),
// 2 DTOS(DATAC)+MONEDA (by date). New tables get CURS and CURSREV as
// N(12,6); the readers follow the width of the open table, so an older,
// narrower table still works.
//
// The look-ups work on the open work area "csch" and leave the current work
// area and the table's order as they were. Money figures: every rate read
// or compared here is rounded half away from zero to 6 decimals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xbase/date.h"
#include "xbase/table/dbf_format.h"

namespace reference {

inline constexpr std::string_view kRatesAlias = "csch";
inline constexpr std::string_view kRatesFile = "CSCH";
inline constexpr std::string_view kRatesIndexByCurrency = "CSCH1";
inline constexpr std::string_view kRatesIndexByDate = "CSCH2";
inline constexpr std::string_view kRatesKeyByCurrency = "MONEDA+DESCEND(DTOS(DATAC))";
inline constexpr std::string_view kRatesKeyByDate = "DTOS(DATAC)+MONEDA";
inline constexpr std::string_view kRatesUserName = "Cursuri de schimb";
inline constexpr int kCurrencyWidth = 3;
inline constexpr int kRateWidth = 12;
inline constexpr int kRateDecimals = 6;

// MONEDA C3, DATAC D, CURS N(12,6), CURSREV N(12,6), ORD C3, NB_UPD N3.
std::vector<xb::dbf::Field> rates_fields();

// Makes the table, empty, with its two index files in `directory`,
// replacing files of those names. False when it could not be made.
bool create_rates_table(const std::string& directory);

enum class RateKind { Operations, Revaluation };

struct RateInForce {
  double rate = 0;  // 0: none in force
  xb::Date date;    // the row's date; empty when none
};

// VF_CSCHD / VF_CSCHREV: the newest row of the currency dated on or before
// `day` whose rate of the kind is not 0. Found: that row stays current.
// Not found: the record the table stood on becomes current again. An empty
// currency or date answers 0 and moves nothing.
RateInForce rate_in_force(std::string_view currency, xb::Date day, RateKind kind);

// VF_CSCH: the look-up of a key of order 1 (PADR(currency, 3) +
// DESCEND(DTOS(date)), or a prefix of it). The table's current row answers
// when its key begins with the one sought; otherwise the key is sought.
// Found, or not found under SET SOFTSEEK, the table stays on the row reached
// and its counter is given; otherwise it goes back to the row it stood on.
// A seek that lands on a row of another key means the index is damaged:
// the program ends ("Indecsii fisierului " + user name + " distrusi !").
// The name is always empty.
struct RateLookup {
  bool found = false;
  int counter = 0;
};
RateLookup VF_CSCH(std::string_view key);

// CSCH_CALCUL: the rate that turns `units` of a currency into `lei`,
// ROUND(lei / units, 6); 0 when units is 0.
double CSCH_CALCUL(double units, double lei);

// The key of order 1 of a currency and a date: PADR(currency, 3) +
// DESCEND(DTOS(day)).
std::string currency_date_key(std::string_view currency, xb::Date day);

// A rate rounded to 6 decimals, the only form in which rates are compared.
double rate6(double value);
// Whether two rates are equal at 6 decimals.
bool same_rate(double a, double b);

}  // namespace reference
