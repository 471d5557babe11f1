// The intervals of a function on the constants screen: the interval browse
// (FUNI_WFILE) shown under the function's form, its operations (OP_FUNI:
// FUNI_VIEW, FUNI_ADD, FUNI_EDIT, FUNI_DELETE), the interval form and the
// "CALCULE" window (FUNI_CALC). The function is the one in the constants
// screen's buffer (CF_COD, CF_TIP).
//
//   - The browse covers rows 11 to the row above the help row over "funi"
//     in order 1, kept to the function's code by its hidden first column,
//     opened on the function's first interval. In a view F10 opens
//     "CALCULE"; in an edit or add Alt V, Alt M, Alt A (and "A"), Alt C,
//     Alt S and the F10 menu run the operations.
//   - FUNI_ADD asks for intervals until Esc: each form proposes the next
//     interval from the previous one (lower limit := its upper limit, fixed
//     amount := its fixed amount + ROUND((upper - lower) * percentage /
//     100, 2), the rest 0); a copy starts from the current interval. For a
//     type P function, F1 on the fixed amount offers COFCT of the function
//     at the new lower limit. Each accepted form is added under the key
//     COD + STR(ARGI, 15, 2); the browse then stands on it, on its last
//     line.
//   - "CALCULE": the value of the function for typed arguments until the
//     answer to "Continuati ? [D,N] : " is not D; the interval record is
//     put back.
#pragma once

#include <string_view>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace reference {

xb::Value FUNI_WFILE();
bool OP_FUNI(const xb::Value& operation, const xb::Value& sub_operation);
bool FUNI_VIEW();
bool FUNI_ADD(std::string_view sub_operation);
bool FUNI_EDIT();
bool FUNI_DELETE();
bool FUNI_CALC();

void register_intervals_screen(xb::Registry& r);

}  // namespace reference
