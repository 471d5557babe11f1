/*
 * Computes the value of an account-function word from the stored amounts of one row, keeping no
 * state between calls. account_value first sums the turnovers before the period and up to its end,
 * then either returns one of them or adds them to the opening amounts. The balance is split into
 * its two sides by debit_side and credit_side, which look at the same difference from opposite
 * ends.
 */
#include "formula/accounts/balance.h"

#include <algorithm>

#include "xbase/stdlib/numbers.h"

namespace formula::accounts {
namespace {

double round2(double v) { return xb::round_half_away(v, 2); }

struct Sides {
  double debit;
  double credit;
};

Sides sides(char function, double debit, double credit) {
  return {debit_side(function, debit, credit), credit_side(function, debit, credit)};
}

}  // namespace

bool Amounts::all_zero() const {
  if (s0db != 0 || s0cr != 0) return false;
  for (std::size_t m = 0; m < 12; ++m) {
    if (rdb[m] != 0 || rcr[m] != 0) return false;
  }
  return true;
}

double turnover(const std::array<double, 12>& months, int from, int to) {
  double sum = 0;
  // A period that begins in January asks for months 1 to 0, so the loop does not run and the sum
  // is 0. The clamping to 1 and 12 keeps the index inside the array.
  for (int m = std::max(from, 1); m <= std::min(to, 12); ++m) sum += months[static_cast<std::size_t>(m - 1)];
  return round2(sum);
}

double debit_side(char function, double debit, double credit) {
  const double d = round2(debit - credit);
  if (function == 'A') return d;
  // With debit 100 and credit 130, d is -30: a "B" account gives 0 here and 30 in credit_side, an
  // "A" account -30 here and 0 there.
  if (function == 'B') return std::max(d, 0.0);
  return 0;
}

double credit_side(char function, double debit, double credit) {
  const double c = round2(credit - debit);
  if (function == 'P') return c;
  if (function == 'B') return std::max(c, 0.0);
  return 0;
}

std::optional<double> account_value(std::string_view word, const Amounts& a, char function, const Period& p) {
  if (word.size() != 3) return std::nullopt;
  const double rpd = turnover(a.rdb, 1, p.first - 1);
  const double rpc = turnover(a.rcr, 1, p.first - 1);
  // A point period has no turnovers of its own, so its closing sums are those before it.
  const double rfd = p.point ? rpd : turnover(a.rdb, 1, p.last);
  const double rfc = p.point ? rpc : turnover(a.rcr, 1, p.last);
  auto pick = [&](Sides s, char side) { return side == 'd' ? s.debit : s.credit; };
  const char w0 = word[0], w1 = word[1], w2 = word[2];
  if (w0 == 's' && w1 == 'i') {
    // The opening amounts are returned as stored, neither netted against each other nor rounded.
    if (w2 == 'd') return a.s0db;
    if (w2 == 'c') return a.s0cr;
    if (w2 == 'a' || w2 == 'p') return pick(sides('B', a.s0db, a.s0cr), w2 == 'a' ? 'd' : 'c');
    return std::nullopt;
  }
  if (w0 == 'r') {
    if (w1 == 'p' && (w2 == 'd' || w2 == 'c')) return w2 == 'd' ? rpd : rpc;
    if (w1 == 'f' && (w2 == 'd' || w2 == 'c')) return w2 == 'd' ? rfd : rfc;
    if (word == "rdb") return p.point ? 0 : turnover(a.rdb, p.first, p.last);
    if (word == "rcr") return p.point ? 0 : turnover(a.rcr, p.first, p.last);
    return std::nullopt;
  }
  if (w0 == 's' && (w1 == 'p' || w1 == 'f')) {
    const bool previous = w1 == 'p' || p.point;
    // Opening debit 100, rfd 50 and rfc 170 give debit 150 and credit 170: sfa is 0, sfp is 20,
    // and sfd of an "A" account is -20.
    const double debit = a.s0db + (previous ? rpd : rfd);
    const double credit = a.s0cr + (previous ? rpc : rfc);
    if (w2 == 'd' || w2 == 'c') return pick(sides(function, debit, credit), w2);
    if (w2 == 'a' || w2 == 'p') return pick(sides('B', debit, credit), w2 == 'a' ? 'd' : 'c');
  }
  return std::nullopt;
}

}  // namespace formula::accounts
