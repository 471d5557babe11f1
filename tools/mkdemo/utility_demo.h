// The utility edition's demo: two enabled general commands whose codes begin
// "UU", so that VARMOLTU's menu shows " Utilitare " on a fresh demo:
//   UU01 "Mesaj utilitar"            a message window;
//   UU02 "Actualizare baza de date"  the database update (X_UPDATE);
// and the directory TMP/TMPB, the statement packages' default directory
// (and the one "varmoltu DIR /u" reads when run from the demo directory).
#pragma once

#include <string>

namespace mkdemo {

// Adds them to the demo directory `dir` (its catalog and GCMD table made).
void add_utility_demo(const std::string& dir);

}  // namespace mkdemo
