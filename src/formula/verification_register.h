// Registration of the correlation check and of the error list's viewer
// and print for stored expressions and the screens, which call them by name:
//   COREL_VERIF()                      the current statement of "sitb"
//   SCOREL_VERIF(codes, selection)     an array of statement codes (or one)
//   VERIFCOREL(statement, left, right, relation)
//                                      {all held, code, data}: for code 13
//                                      and 8 the failures {{left text, right
//                                      text, relation}, {left, right}}, else
//                                      the error's text
//   REMAKECOR(left, right, relation, row, column, statement)
//                                      a side a term list ({terms...} as
//                                      VCOR_CALCEXPR gives it) or a text;
//                                      {left text, right text, relation}
//   GETRIND(statement, specification, index), GETCOLOANA(specification, index)
//   COREXTR_VIZ(kind), COREXTR_LIST(kind)
//                                      kind 0, 1 or 2 (LSTERR when omitted)
// Each program's main() calls it once on the process registry.
#pragma once

#include "xbase/registry.h"

namespace formula {

void register_verification_functions(xb::Registry& r);

}  // namespace formula
