// The reference tables of the demo directory: the dictionary of terms
// (dict), the constants and functions (cf) and the intervals of the
// functions (funi), each made with its index and catalogued in FILES.DBF.
//
//   dict  rubric "Moneda" (code rubric, width 3): EUR, HUF, RON, USD, XAU;
//         rubric "INTOCM-CALIT" (code rubric, width 10): two qualities;
//         both used by this program (application code "B")
//   cf    "INTOCM-NUME", "INTOCM-PREN", "INTOCM-NRINR" (codes, type O),
//         "INTOCM-CALIT" (a term of its rubric, type D), "COTA-TVA" (a
//         number, type C) and the progressive function "IMPOZIT" (type P)
//   funi  the four intervals of "IMPOZIT": (0, 1000, 0, 0),
//         (1000, 3000, 0, 10), (3000, 10000, 200, 16),
//         (10000, 999999.99, 1320, 40)
//
// Runs in the current runtime; no table is left open and the current work
// area is kept.
#pragma once

#include <string>

namespace mkdemo {

// Creates the three tables in `dir` and appends their catalog rows to
// dir/FILES.DBF. Throws std::runtime_error when a file cannot be written or
// the catalog is missing.
void make_reference_demo(const std::string& dir);

}  // namespace mkdemo
