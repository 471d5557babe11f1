// Adding a rubric to the dictionary ("Adaugare" / "Rubrica"), DICT_ADDRUB.
//
// After the access test for add, with the table's filter lifted meanwhile,
// the form "ADAUGARE RUBRICA" asks "Rubrica   :" (F1: the rubrics this
// application does not use yet), "Tip [C,T] :" (C code rubric, T text
// rubric; "Tastati: C-cod, T-text !"), "Latime    :" (1 to 30, 30
// proposed) and, under a separator, the rubric's first term: "Termen    :",
// the names and "Nr.ordine :". Leaving "Tip" makes the term upper case
// (and folds its letters) for a code rubric; leaving "Latime" cuts the term
// to the width.
//
// Leaving "Rubrica": empty, "Rubrica vida !"; a rubric this application
// already uses, "Rubrica existenta !"; a rubric only other applications
// use: its first term fills the form, which ends at once, and the rubric is
// included: "Includeti rubrica in <product>? [D/N] : " answered D rewrites
// TIP on every term of the rubric (TIP + this application's code) under
// the file lock of "dict" and one event-log entry. A TIP already holding
// ten codes refuses it ("Rubrica folosita de 10 aplicatii. Includere
// imposibila !") and writes nothing; a rubric gone meanwhile gives
// "Modificari de alt utilizator. Rubrica nu poate fi inclusa in
// <product>".
//
// A new rubric: "Salvati ? [D/N] : " answered D adds its first term as a
// term add does (the key re-checked after appending).
#pragma once

#include <string>

namespace reference {

bool DICT_ADDRUB();

// The inclusion of rubric (12 characters) in this application, "dict"
// current; true when TIP was rewritten.
bool include_rubric(const std::string& rubric);

}  // namespace reference
