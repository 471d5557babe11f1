/*
 * Brings the rows of the rates table in line with the bank's rates and logs each difference. Both
 * runs go currency by currency and forward in time, ask the bank for a rate, read the table afresh
 * through row_of, and hand each change to the caller's writer as a RateWrite. The table must
 * already be open under kRatesAlias, with order 1 holding each currency newest first. A bank error
 * or a refused write becomes an error line, and the run goes on.
 */
#include "reference/rates/bnr_runs.h"

#include "framework/services/date_tools.h"
#include "reference/rates/bnr_cache.h"
#include "reference/rates/rates_table.h"
#include "xbase/blanks.h"
#include "xbase/error.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/areas.h"
#include "xbase/table/exact_lookup.h"

namespace reference {
namespace {

using xb::table::WorkArea;

// Nine characters with six decimals leave two digits before the point, so 99.999999 is the widest
// rate that fits.
constexpr int kLogRateWidth = 9;
constexpr int kCounterLimit = 999;

// Without `found` the other members stay 0 and `record` must not be used. Both rates are already
// rounded by rate6.
struct CschRow {
  bool found = false;
  std::uint32_t record = 0;
  double rate = 0;
  double revaluation = 0;
};

// The row of a currency and a day, if any (the table's record is kept).
CschRow row_of(std::string_view currency, xb::Date day) {
  WorkArea& area = xb::table::aliased_table(kRatesAlias);
  CschRow row;
  const xb::table::ExactLookup lookup(area, xb::Value(currency_date_key(currency, day)));
  // A row marked deleted counts as missing, so the callers see no rates for it.
  if (lookup.found() && !area.deleted()) {
    row.found = true;
    row.record = area.recno();
    row.rate = rate6(area.get(area.field_index("CURS")).num_or(0));
    row.revaluation = rate6(area.get(area.field_index("CURSREV")).num_or(0));
  }
  return row;
}

std::string day_text(xb::Date d) { return bank_day_text(d); }

// The rows of a currency in month m with an operations rate, newest first.
// A revaluation-only row (CURS 0) is left as it is, on a re-run too.
std::vector<std::pair<std::uint32_t, xb::Date>> month_rows(std::string_view currency, xb::Date first, xb::Date last) {
  WorkArea& area = xb::table::aliased_table(kRatesAlias);
  // The walk changes both the order and the record, so both are noted here and put back before
  // returning.
  const std::uint32_t was = area.recno();
  const int order = area.order();
  const int moneda = area.field_index("MONEDA");
  const int datac = area.field_index("DATAC");
  const int curs = area.field_index("CURS");
  // raw() gives the field at its full width, so an unpadded short code would never compare equal.
  const std::string code = xb::padded(currency, kCurrencyWidth);
  area.set_order(1);
  // The soft seek lands on the newest row at or before `last` when that very day has no row.
  area.seek(xb::Value(currency_date_key(currency, last)), true);
  while (!area.eof() && area.raw(moneda) == code && rate6(area.get(curs).num_or(0)) == 0) area.skip(1);
  // The list is complete before the caller writes anything, so its writes cannot disturb the walk.
  std::vector<std::pair<std::uint32_t, xb::Date>> rows;
  for (; !area.eof() && area.raw(moneda) == code; area.skip(1)) {
    const xb::Date d = area.get(datac).date();
    // Days only get older from here, so the first one before `first` ends the walk.
    if (d < first || d > last) break;
    if (rate6(area.get(curs).num_or(0)) != 0) rows.emplace_back(area.recno(), d);
  }
  area.set_order(order);
  area.go_to(was);
  return rows;
}

}  // namespace

void RunLog::error(std::string line) {
  lines.push_back("*** " + line);
  ++errors;
}
void RunLog::warning(std::string line) {
  lines.push_back("*   " + line);
  ++warnings;
}
void RunLog::info(std::string line) { lines.push_back("    " + line); }

std::string log_rate(double rate) {
  const std::string fixed = xb::str_number({rate, 0, 0}, kLogRateWidth, kRateDecimals);
  // Asterisks mean that the rate did not fit: 123.456789 needs ten characters. The digits are then
  // written at their own length, with the sign put back in front.
  if (fixed.find('*') == std::string::npos) return fixed;
  bool negative = false;
  const std::string digits = xb::decimal_text(rate, kRateDecimals, negative);
  return negative ? "-" + digits : digits;
}

bool write_rate_row(const RateWrite& w) {
  WorkArea& area = xb::table::aliased_table(kRatesAlias);
  try {
    if (w.add) {
      area.append();
      area.put(area.field_index("MONEDA"), xb::Value(w.currency));
      area.put(area.field_index("DATAC"), xb::Value(w.day));
      area.put(area.field_index("NB_UPD"), xb::Value(0));
    } else {
      area.go_to(w.record);
    }
    // The rates first: a rate the field cannot hold changes nothing else.
    area.put(area.field_index("CURS"), xb::Value::number(w.rate, kRateDecimals));
    area.put(area.field_index("CURSREV"), xb::Value::number(w.revaluation, kRateDecimals));
    if (!w.add) {
      const int counter = area.field_index("NB_UPD");
      const int next = static_cast<int>(area.get(counter).num_or(0)) + 1;
      // A counter of 998 becomes 999, and 999 becomes 0.
      area.put(counter, xb::Value(next > kCounterLimit ? 0 : next));
    }
    area.commit();
  } catch (const xb::ErrorException&) {
    // Takes back the row appended by a failed add, so no half-filled row stays behind. At end of
    // file there is no current row to remove.
    if (w.add && !area.eof()) area.remove();
    return false;
  }
  return true;
}

void operations_run_body(const std::vector<std::string>& currencies, xb::Date start, xb::Date end,
                         const std::string& title, RunLog& log, const RateWriter& write) {
  for (const std::string& currency : currencies) {
    const RateInForce in_force = rate_in_force(currency, start, RateKind::Operations);
    // Seeds the comparison for the first day. With 4.97 in force and bank rates of 4.97, 4.97 and
    // 4.98, only the third day gets a new row.
    double previous = in_force.rate;
    for (xb::Date d = start; d <= end; d = xb::Date{d.day + 1}) {
      const std::string where = currency + "/" + day_text(d) + ":";
      const BankRate bank = H_GETBNRCURS(xb::Value(d), xb::Value(currency));
      if (!bank.error.empty()) {
        log.error(where + bank.error);
        // `previous` keeps the last rate obtained, so the next good day is compared with that one.
        continue;
      }
      const CschRow row = row_of(currency, d);
      RateWrite w;
      w.currency = currency;
      w.day = d;
      w.rate = bank.rate;
      w.journal_text = title;
      if (row.found && !same_rate(row.rate, bank.rate)) {
        log.warning(where + "Modificare curs de operatie    din " + log_rate(row.rate) + " in " + log_rate(bank.rate));
        w.record = row.record;
        // The writer sets both rate fields, so the revaluation rate has to be carried over or the
        // correction would clear it.
        w.revaluation = row.revaluation;
        if (!write(w)) log.error(where + "Modificare nereusita");
      } else if (!row.found && !same_rate(bank.rate, previous)) {
        log.info(where + "Adaugare curs de operatie " + log_rate(bank.rate));
        w.add = true;
        if (!write(w)) log.error(where + "Adaugare nereusita");
      }
      // Moves on even when the day needed no row, so each day is compared with the last one the
      // bank answered for.
      previous = bank.rate;
    }
  }
}

void revaluation_run_body(const std::vector<std::string>& currencies, const std::string& first,
                          const std::string& last, const std::string& title, RunLog& log, const RateWriter& write) {
  for (const std::string& currency : currencies) {
    // Months compare correctly as text because "aaaa.ll" has a fixed width: "2024.09" sorts before
    // "2024.10". An empty month also ends the loop.
    for (std::string m = first; !m.empty() && m <= last; m = services::H_ADDPERIOADA(m, 1)) {
      const BankRate rev = H_GETBNRREEV(xb::Value(m), xb::Value(currency));
      // The publication day is only usable when the revaluation rate came without error, so the
      // second question waits for the first.
      const BankRate op = rev.error.empty() ? H_GETBNRCURS(xb::Value(rev.published), xb::Value(currency)) : BankRate{};
      const std::string& error = rev.error.empty() ? op.error : rev.error;
      if (!error.empty()) {
        log.error(currency + "/" + m + "   " + ":" + error);
        // Leaves the whole month untouched: no rate is cleared unless both rates of the
        // publication day are known.
        continue;
      }
      const xb::Date p = rev.published;
      const xb::Date month_first = services::H_CTOD(m + ".01", "aaaa.ll.zz");
      for (const auto& [record, day] : month_rows(currency, month_first, services::H_LDOM(month_first))) {
        // The publication day is handled after this loop, since its row keeps a revaluation rate.
        if (day == p) continue;
        const std::string where = currency + "/" + day_text(day) + ":";
        const BankRate bank = H_GETBNRCURS(xb::Value(day), xb::Value(currency));
        if (!bank.error.empty()) {
          log.error(where + bank.error);
          continue;
        }
        const CschRow row = row_of(currency, day);
        const bool rate_differs = !same_rate(row.rate, bank.rate);
        // Nothing to correct: the operations rate agrees and there is no revaluation rate to
        // clear. This keeps a repeated run from writing the row again.
        if (!rate_differs && row.revaluation == 0) continue;
        if (row.revaluation != 0) {
          log.warning(where + "Modificare curs de reevaluare din " + log_rate(row.revaluation) + " in " + log_rate(0));
        }
        if (rate_differs) {
          log.warning(where + "Modificare curs de operatie   din " + log_rate(row.rate) + " in " + log_rate(bank.rate));
        }
        // `revaluation` is left at its default 0, which is what clears the field when the row is
        // written.
        RateWrite w;
        w.record = record;
        w.currency = currency;
        w.day = day;
        w.rate = bank.rate;
        w.journal_text = title + "-mod.0";
        if (!write(w)) log.error(where + "Modificare nereusita");
      }
      const std::string where = currency + "/" + day_text(p) + ":";
      const CschRow row = row_of(currency, p);
      RateWrite w;
      w.currency = currency;
      w.day = p;
      w.rate = op.rate;
      w.revaluation = rev.rate;
      w.journal_text = title;
      if (row.found) {
        const bool rev_differs = !same_rate(row.revaluation, rev.rate);
        const bool op_differs = !same_rate(row.rate, op.rate);
        // Both rates already agree, so the row is neither logged nor written.
        if (!rev_differs && !op_differs) continue;
        if (rev_differs) {
          // Setting the revaluation rate here is logged as information and does not raise the
          // warning count; a changed operations rate below does.
          log.info(where + "Modificare curs de reevaluare din " + log_rate(row.revaluation) + " in " + log_rate(rev.rate));
        }
        if (op_differs) {
          log.warning(where + "Modificare curs de operatie   din " + log_rate(row.rate) + " in " + log_rate(op.rate));
        }
        // One write carries both rates, even when only one of them differs.
        w.record = row.record;
        if (!write(w)) log.error(where + "Modificare nereusita");
      } else {
        log.info(where + "Adaugare   curs de reevaluare " + log_rate(rev.rate) + ", curs de operatie " + log_rate(op.rate));
        w.add = true;
        if (!write(w)) log.error(where + "Adaugare nereusita");
      }
    }
  }
}

}  // namespace reference
