// The pick list of the constants (HLP_CF): a browse over "cf" from its
// first record, titled with the table's user name, with the columns "Cod"
// (begins with; sought in order 1), "Denumire" (contained, upper case) and
// "Tip" (contained; F1 lists the six types as "C  - constanta" ...).
// Enter chooses: with `enter` false the field is cleared and the 12-
// character code typed (Ctrl Y, code); with `enter` true the same followed
// by Enter; with `enter` NIL the trimmed code is typed without clearing.
// Esc, or an empty table, leaves the table where it stood (false). Alt V and
// F10 view the current constant through OP_CF, called by name. "cf" not
// open: false, nothing shown.
#pragma once

#include "xbase/value.h"

namespace reference {

bool HLP_CF(const xb::Value& top, const xb::Value& left, const xb::Value& bottom, const xb::Value& enter);

// The F1 list of the type column: the six letters with their lower-case
// names, in the order C, D, O, F, I, P.
xb::Value constant_types_help_block();

}  // namespace reference
