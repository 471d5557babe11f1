// Registration of the formula engine's routines for stored expressions:
// bracketed cell formulas and correlation sides call CIT and the account
// functions by name; the checks and evaluators are offered as well. Each
// program's main() calls it once on the process registry.
//
//   CIT(statement, row, column, @codes)          one cell as a number
//   CALCEXPR(text, "st"|"cor", @flag)           a cell formula's value
//   VCOR_CALCEXPR(text, "st"|"cor", @flag, @terms)
//   VERSYNTSIT(text, @derived), VERSYNTCOR(text, @flag)
//   F1_CORERRLIST(@text, errors, formula, @count), C1_ERRLHEAD(@text, selection, kind)
//   SID ... RFC(code, unit), RUL(debit, credit), BILTGR_CONT(word, code)
//   DACATEST(value, relation, number)
#pragma once

#include "xbase/registry.h"

namespace formula {

void register_formula_functions(xb::Registry& r);

}  // namespace formula
