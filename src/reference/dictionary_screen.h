// The dictionary screen: the entry OP_DICT, the window "Dictionar" (a menu
// bar over a browse of every term in order 1, rubric and term, the "T"
// column kept to this application's rubrics when it opens) and the term
// forms. With DEN2, the bar's "Fereastra" chooses the name the browse shows
// ("01 Denumire 1", "02 Denumire 2"; the title becomes "Dictionar /
// Denumire 1" or "... 2"); the window is built again on the same record
// with the filters typed. "Adaugare" / "Rubrica" is DICT_ADDRUB
// (dictionary_rubric.h), "Listare selectiva" DICT_PRINT
// (dictionary_list.h).
//
//   - OP_DICT(operation, pick-list arguments, sub-operation) opens "dict"
//     keeping the caller's state; with an operation the table is kept to
//     this application's live rows meanwhile. After the access test: "H"
//     the terms pick list (HELP_DICT), "V" view, "A" add a term ("o" by
//     copying the current one; the new term stays current), "E" edit, "D"
//     delete; anything else the window.
//   - The term form (titled with the rubric, and the operation's prefix):
//     "Termen    :" (only when adding; upper case for a code rubric;
//     "Termen existent !"), "Denumire  :" ("Denumire 1:" and "         2:"
//     with DEN2), "Nr.ordine :" and the display lines "Rezervat  : " and
//     "Tip " + product + ": ". Only the names and ORD are edited.
//   - A new term takes its rubric's attributes (LUNG, UPPER, TIP) from the
//     current row; a copy every field but REZ (a copy is never reserved).
//     TERM is written with its part beyond LUNG blank.
//   - Terms of a rubric this application does not use and reserved terms
//     are viewed and copied, never edited or deleted: "Termenul nu este de
//     tip <product>. MODIFICARE ABANDONATA !" (" STERGERE ABANDONATA !"),
//     "Rezervat de programator. Modificare abandonata !" ("Stergere").
//   - The saves follow the update-counter rule; an add re-checks the key.
#pragma once

#include <string_view>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace reference {

bool OP_DICT(const xb::Value& operation, const xb::Value& pick_arguments, const xb::Value& sub_operation);
bool DICT_ALL();
bool DICT_VIEW();
bool DICT_EDIT();
bool DICT_ADD(std::string_view sub_operation);
bool DICT_DELETE();

void register_dictionary_screen(xb::Registry& r);

}  // namespace reference
