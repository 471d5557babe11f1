// HLP_FORMULE(top, left, sources): the help of the formula editors, a
// pull-down "Ajutor formule" with one command per source letter, in the
// letters' order:
//   "n"  the catalog name of table n8   -> HLP_N8
//   "c"  "Cimpuri"                      -> the field pick list (HLP_CMPS),
//        the fields of every engine file when the letters hold "t", else
//        of the current file
//   "f"  "Constante/functii - utilizator" -> the constants pick list (HLP_CF)
//   "a"  "                  - predefinite" -> FORMULE.hlp of the CMPS
//        catalog directory in the viewer, "Constante/functii predefinite
//        (FORMULE.hlp)", 254 wide, 60 lines
//   "p"  "Plan de cont" (only when the accounts table has a catalog slot)
//        -> PELDAVER, then the account look-up (HLP_CONT)
// "t" adds no command. Enter runs the chosen command; the routines of the
// screens above the engine are reached by name.
#pragma once

#include <string>
#include <vector>

#include "xbase/registry.h"

namespace engine {

// The commands' texts for the letters (pure).
std::vector<std::string> formula_help_items(const std::string& letters, bool with_accounts,
                                            const std::string& n8_name);

void register_formula_help(xb::Registry& r);

}  // namespace engine
