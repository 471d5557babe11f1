// The print objects of the statement screens' lists, printed through the
// list driver X_LIST and its report generator: the statements (SITB), the
// groups of statements (GRSD) and the row descriptions (DRDB), each over
// the records its browse shows.
#pragma once

#include "print/print_object.h"

namespace statements::screens {

// "Sit.", "Denumire", "UM", "Factor de conversie", "Operatii", closed by
// " TOTAL SITUATII: " and the number of statements listed.
print::PrintObject statements_list();
// "Cod", "Denumire", "Perioadele coloanelor" (the period names, wrapped).
print::PrintObject groups_list();
// One section per statement on a new page headed "SITUATIA: " + code;
// "Rind", " Atr.XML  ", "Titlu rind" (wrapped), "Tip".
print::PrintObject rows_list();

}  // namespace statements::screens
