// The 18 account functions over one trial-balance row: opening balances,
// turnovers of the months before the period, of the period and from the
// start of the year to its end, and the balances that follow from them,
// each split into a debit and a credit side.
//
// Turnovers add the monthly amounts of a range of months and are rounded to
// 2 decimals (an empty range gives 0). A side of (debit D, credit C): the
// debit side is d = D - C rounded to 2 decimals, taken as it is for an
// active account ("A", negative for a credit balance), 0 for a passive one
// ("P"), and never below 0 for a bifunctional one ("B"); the credit side
// likewise with c = C - D. The "-a" and "-p" words (sia, sip, spa, spp,
// sfa, sfp) always split by the bifunctional rule; spd, spc, sfd, sfc by
// the account's own function.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "formula/accounts/period.h"

namespace formula::accounts {

// The 26 amounts of a trial-balance row as they are stored.
struct Amounts {
  double s0db = 0;
  double s0cr = 0;
  std::array<double, 12> rdb{};
  std::array<double, 12> rcr{};

  // CBAL_0: every amount is 0.
  bool all_zero() const;
};

// X_RULAJF: months `from` to `to` (1-based, inclusive) added and rounded.
double turnover(const std::array<double, 12>& months, int from, int to);

// X_SLDDBCR.
double debit_side(char function, double debit, double credit);
double credit_side(char function, double debit, double credit);

// The value of an account function word ("sid" ... "rfc", lower case) for
// a row under a period that is set; nothing for a word that is not one.
std::optional<double> account_value(std::string_view word, const Amounts& a, char function, const Period& period);

}  // namespace formula::accounts
