// The exchange-rate catalog "Cursuri de schimb" and its entry:
//
//   OP_CSCH(operation, "r")  opens "csch" and "dict", selects "csch", runs
//        the access test, then "A" the typed add loop (the new row stays
//        current for the caller), "V" the bank pages menu, "E" the edit of
//        the operations rate, "D" the delete, "H" the pick list (with "r":
//        the revaluation column too), anything else the catalog; the tables
//        are closed as found.
//   CSCH_ALL  the menu bar over the browse of "csch" (rows 6 to the last
//        but one), opened on the newest row by date, the bar on its second
//        item: "Vizualizare " (the bank pages; only when some are defined,
//        otherwise every caption gets one leading blank), "Modificare ",
//        "Adaugare " (typed, and the two bank runs called by name),
//        "Stergere " ("individuala", "selectiva"), "Listare selectiva ",
//        "ESC-revenire ". Columns "   Data   " ("aaaa.ll.zz", begins with,
//        order 2, F1 calendar), "Moneda" (begins with, order 1, F1 the terms
//        of "Moneda"), "Curs operatie" and "Curs reevaluare" (blank when 0),
//        numeric filters, pictures following the fields' widths.
//   CSCH_GETBANCI(@width)  the pull-down items of the bank pages: every
//        parameter of section CURS_SCHIMB named BANCA... whose value is an
//        array of at least two texts {name, address}; an item (the trimmed
//        name) opens its address through X_WWWRUND. The width is the
//        longest name's.
//   CSCH_BANCI  the pull-down "Vizualizare cursuri de schimb" of those
//        items (row 4, right-aligned to column 72), or "Nu exista pagini
//        definite in parametrii pentru cursuri de schimb !".
//   CSCH_LISTMONEDE  the terms of rubric "Moneda" in key order, each cut
//        to the rubric's LUNG ("dict" open).
//   HLP_CSCH(top, left, bottom, result, currency, key, lRev)  the pick list
//        of rate rows: "Mon" (its filter text the currency given), "   Data
//        ", "Curs oper" and with lRev "Curs reev"; chosen, a result block
//        types Ctrl Y and its value for the row, a true result Ctrl Y, the
//        currency and Enter, otherwise Ctrl Y and the currency. Keys: Enter
//        and Alt A (the typed add loop, then the list on the row added)
//        only when a result is given; Esc; F10 (view, and add when a result
//        is given); Alt V the bank pages. OP_CSCH("H") gives no result; opened
//        with F5 from a window over "inc" whose MONEDA is filled, its list
//        is that currency's, standing on MONEDA + DESCEND(DTOS(DATA)).
#pragma once

#include <string>
#include <vector>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace reference {

bool OP_CSCH(const xb::Value& operation, const xb::Value& sub_operation);
bool CSCH_ALL();
bool CSCH_BANCI();

struct BankPage {
  std::string name;
  std::string address;
};
std::vector<BankPage> bank_pages();
xb::Value CSCH_GETBANCI(int& width);

std::vector<std::string> CSCH_LISTMONEDE();

bool HLP_CSCH(const xb::Value& top, const xb::Value& left, const xb::Value& bottom, const xb::Value& result,
              const xb::Value& currency, const xb::Value& key, bool revaluation);

// OP_CSCH, CSCH_ALL, CSCH_ADD, CSCH_ADDREV, CSCH_EDIT, CSCH_EDITREV,
// CSCH_DELETE, CSCH_DELSEL, CSCH_BANCI, CSCH_GETBANCI, CSCH_LISTMONEDE,
// HLP_CSCH, CSCH_PRINT.
void register_rate_screens(xb::Registry& r);

}  // namespace reference
