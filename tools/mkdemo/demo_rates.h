// The exchange-rate table of the demo: CSCH with a few months of rates for
// EUR, USD, HUF and XAU (a rate above 100 lei), catalogued in FILES.DBF
// under "csch" with its two orders, and the two bank pages of parameter
// section CURS_SCHIMB (BANCA1, BANCA2).
//
// Runs in the current runtime; no table is left open and the current work
// area is kept. Catalogued, the table brings " Cataloage " / "Cursusri de
// schimb" into the main menu.
#pragma once

#include <string>

namespace mkdemo {

// Throws std::runtime_error when a file cannot be written or the catalog
// or the state table is missing.
void add_rates_demo(const std::string& dir);

}  // namespace mkdemo
