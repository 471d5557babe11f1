// The field catalog of the current engine file (OP_CMPS) and the F1 pick
// list of fields (HLP_CMPS).
//
// OP_CMPS opens "cmps", "cmpf", "tfl", "dict" and "cf", tests the access
// right and runs the catalog window: a menu bar "Cimpuri / " + the plural
// name over a browse of "cmps" in key order whose hidden "Fisier" column is
// preset to the file's code and whose "Ds" column is preset to "D" (closed
// fields show once that filter is cleared). Columns " Cimp ", the name,
// " F.fisier ", "F.articol ", "     Liste     " (the start of each mark
// string as wide as its heading; filter n keeps the fields marked at n)
// and "Ds". Commands: "Fereastra" (the column set: 1 all, 2 the name and
// " F.fisier ", 3 the name and "F.articol ", 4 the name and the lists; the
// chosen item marked, the window built again on its record with the
// filters typed kept), "Vizualizare" / "Cimp", "Modificare" / "Cimp",
// "Atasare cimp la ferestre/liste", "Cod cimp", "Adaugare" / "Creare ",
// "Copiere", "Stergere", "Desch/inch", "Listare sel." / "Descriere
// completa", "Formule de calcul" (field_listings.h), "Esc-revenire"
// (field_form.h). "Vizualizare", "Modificare" and "Listare sel." end with
// the column exports of the file (field_exports.h): the field's form with
// that export's condition, and its export list. Commands on the current
// field do nothing while the browse is empty.
//
// mark_heading_widths (X_FLEN): the three mark headings start 20 wide and
// are narrowed by one in turn until the visible columns fit `columns`
// (the sum of heading widths + 1, + 1); none below 1.
//
// HLP_CMPS(top, left, bottom, typing mode, file code): the pick list of the
// catalog's fields (of that file when a code is given): " Cimp ", the name,
// "T", "Ds". Typing mode false types Ctrl Y and the id, true the same and
// Enter, NIL the trimmed id at the cursor.
#pragma once

#include <array>

#include "xbase/value.h"

namespace engine {

bool OP_CMPS();
bool HLP_CMPS(const xb::Value& top, const xb::Value& left, const xb::Value& bottom, const xb::Value& typing,
              const xb::Value& code);
std::array<int, 3> mark_heading_widths(int fixed_width, int columns);

}  // namespace engine
