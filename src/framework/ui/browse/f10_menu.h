// X_F10(letters, extra items): the standard F10 menu of operations of a
// table window. Each letter of `letters` gives its item(s), in this order:
//
//   V "Vizualizare            Alt V"  op "V"         E "Modificare             Alt M"  op "E"
//   t "Modificare TVA         Alt T"  op "t"         A "Adaugare               Alt A"  op "A"
//   r "Adaugare               Alt A"  op "A","r"     R "Adaugare retur         Alt R"  op "A","R"
//   o "Copiere                Alt C"  op "A","o"     D "Stergere               Alt S"  op "D"
//   d "Stergere toate              "  op "d"
//
// (the table of alias "firm" has three V items and two E items); then the
// extra items (PCmd records) as given. When the active window is a browse
// that shows no line, only A, r and R give items. The pull-down stands at
// row 4 with its right edge at column 72, titled "Operatii/" + the current
// table's user name in lower case, in the "*" palette. The chosen item calls
// the screen's dispatcher, the PRIVATE X_OPBLOCK, with its operation (and
// sub-operation), then an active browse stands on the table's current
// record at its next repaint. No item: the invalid-key signal. Returns
// whether an item ran.
#pragma once

#include <string_view>

#include "xbase/value.h"

namespace ui::browse {

bool X_F10(std::string_view letters, const xb::Value& extra = xb::Value());

}  // namespace ui::browse
