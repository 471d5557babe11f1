// SAL_GPARAM(@value, window title, field title, help formula, validation
// formula): the one-field prompt of stored formulas, through the
// framework's prompt dialog (H_GETPARAM). Each argument is checked first
// and a faulty one stops the program: a title or field title that is not
// NIL or text ("parametru titlu, functia: sal_GParam()", "parametru titlu
// cimp, functia: sal_GParam()"), a formula that is not NIL or a text that
// compiles ("parametru formula ajutor, functia: sal_GParam()", "parametru
// formula validare, functia: sal_GParam()"). The value defaults to 50
// blanks and is edited through "@S50" when it is longer than 50, else
// "@X"; an empty validation is ".T.". True when confirmed; the value comes
// back right-trimmed.
#pragma once

#include "xbase/registry.h"

namespace engine {

void register_formula_prompt(xb::Registry& r);

}  // namespace engine
