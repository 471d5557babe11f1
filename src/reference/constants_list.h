// The listing of the constants and functions, "Lista de constante si
// functii" (list code "CF"), through the report generator over "cf":
//
//   - an untitled first column: a blank and the code;
//   - "       Constanta / functie                        ": the name, a
//     blank, then "Temei legal: " + TLEG, "Argumentul : " + RARG and
//     "Valoarea   : " + RVAL, each one present only when not empty, each
//     line padded to the column (50);
//   - "Lim. inferioara", "Lim. superioara", "Cota fixa/ val.",
//     "     Cota %    ": a type C constant prints its value under "Cota
//     fixa/ val." (right-aligned in 15), a type O or D constant its code
//     there; a function one line per interval (lower limit, upper limit,
//     fixed amount and, for type P, the percentage, each right-aligned in
//     15, through the field's picture);
//   - each constant followed by a line of " -" repeated for half the
//     list's width.
// CF_PRINT lists the records the catalogue's browse shows (X_LIST), after
// the access test of "P".
#pragma once

#include "print/print_object.h"

namespace reference {

// The print object of the listing ("cf" and "funi" open).
print::PrintObject constants_list();

bool CF_PRINT();

}  // namespace reference
