// The listing of the dictionary (list code "DICT", "Dictionar"), through
// the report generator over "dict":
//
//   - "Rubrica" (12), "Ord", "Termen" (30), "Denumire" (the width of
//     DICT_LDEN; with DEN2 the second name printed under the first),
//     "Latime" (LUNG right-aligned in 6), " Tip" ("Cod" or "Text"), the
//     product name centred in 8 ("Da" when this application uses the
//     rubric, else "Nu") and "Rezervat" ("Da"/"Nu");
//     columns one blank apart;
//   - one group over the whole selection, closed by a blank line.
// DICT_PRINT lists the records the dictionary window's browse shows
// (X_LIST), after the access test of "P".
#pragma once

#include "print/print_object.h"

namespace reference {

// The print object of the listing ("dict" open).
print::PrintObject dictionary_list();

bool DICT_PRINT();

}  // namespace reference
