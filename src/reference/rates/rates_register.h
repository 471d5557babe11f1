// Registration of the exchange-rate routines for stored expressions:
//   VF_CSCH(key, @name, @counter) -> found (the name is always "")
//   VF_CSCHD(currency, date, @found date) -> operations rate in force
//   VF_CSCHREV(currency, date, @found date) -> revaluation rate in force
//   CSCH_CALCUL(units, lei) -> ROUND(lei / units, 6), 0 for 0 units
//   CSCH_RELLOCK(), CSCH_RELUPD(), CSCH_RELUNLOCK() -> .T. (no related tables)
//   H_INITBNRCURS(year, @first date, @last publication, @error) -> loaded
//   H_GETBNRCURS(date, currency, @publication date, @error) -> rate
//   H_GETBNRREEV("aaaa.ll", currency, @publication date, @error) -> rate
// and the catalog's routines (rates_catalog.h: OP_CSCH, HLP_CSCH, ...).
// Each program's main() calls it once on the process registry.
#pragma once

#include "xbase/registry.h"

namespace reference {

void register_rate_functions(xb::Registry& r);

}  // namespace reference
