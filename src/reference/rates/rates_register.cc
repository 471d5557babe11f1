/*
 * Binds the exchange-rate routines to the names that stored expressions call. Each entry takes its
 * arguments from xb::Args, calls the typed function, writes the by-reference results back with
 * set() and returns the main one as a value. Rates go out through rate_value, with 6 decimals.
 */
#include "reference/rates/rates_register.h"

#include "reference/rates/bnr_cache.h"
#include "reference/rates/rates_catalog.h"
#include "reference/rates/rates_table.h"
#include "xbase/value.h"

namespace reference {
namespace {

// A rate as the table keeps it: 6 decimals.
xb::Value rate_value(double rate) { return xb::Value::number(rate, kRateDecimals); }

// One body serves both kinds. A currency that is no string or a day that is no date skips the
// look-up and answers 0 with an empty date.
void add_rate_in_force(xb::Registry& r, const char* name, RateKind kind) {
  r.add(name, [kind](xb::Args& a) {
    const xb::Value& day = a[1];
    const RateInForce found =
        day.is_date() && a[0].is_string() ? rate_in_force(a.str(0), day.date(), kind) : RateInForce{};
    a.set(2, xb::Value(found.date));
    return rate_value(found.rate);
  });
}

// The two bank look-ups: (key, currency, @publication date, @error).
void add_bank_lookup(xb::Registry& r, const char* name, BankRate (*lookup)(const xb::Value&, const xb::Value&)) {
  r.add(name, [lookup](xb::Args& a) {
    // With fewer than two arguments both names take their answer from H_GETBNRCURS called with NIL
    // values, so the caller still gets its date and error filled in.
    const BankRate answer = a.count() < 2 ? H_GETBNRCURS(xb::Value(), xb::Value()) : lookup(a[0], a[1]);
    a.set(2, xb::Value(answer.published));
    a.set(3, xb::Value(answer.error));
    return rate_value(answer.rate);
  });
}

}  // namespace

void register_rate_functions(xb::Registry& r) {
  r.add("VF_CSCH", [](xb::Args& a) {
    const RateLookup found = VF_CSCH(a.str(0));
    a.set(1, xb::Value(""));
    a.set(2, xb::Value(found.counter));
    return xb::Value(found.found);
  });
  add_rate_in_force(r, "VF_CSCHD", RateKind::Operations);
  add_rate_in_force(r, "VF_CSCHREV", RateKind::Revaluation);
  // Marked pure because the result depends on the two numbers alone; the look-ups read tables and
  // are not.
  r.add(
      "CSCH_CALCUL", [](xb::Args& a) { return rate_value(CSCH_CALCUL(a.num(0), a.num(1))); }, xb::Purity::Pure);
  for (const char* hook : {"CSCH_RELLOCK", "CSCH_RELUPD", "CSCH_RELUNLOCK"}) {
    r.add(hook, [](xb::Args&) { return xb::Value(true); });
  }
  r.add("H_INITBNRCURS", [](xb::Args& a) {
    const BankLoad load = H_INITBNRCURS(a[0]);
    a.set(1, xb::Value(load.first_date));
    a.set(2, xb::Value(load.last_publication));
    a.set(3, xb::Value(load.error));
    return xb::Value(load.loaded);
  });
  add_bank_lookup(r, "H_GETBNRCURS", H_GETBNRCURS);
  add_bank_lookup(r, "H_GETBNRREEV", H_GETBNRREEV);
  register_rate_screens(r);
}

}  // namespace reference
