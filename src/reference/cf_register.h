// Registration of the reference tables' routines for stored expressions:
//   COFCT(code, x, decimals, @error)      CODICT(code, @name, @error)
//   FUNI_DIRCALC(code, type, x, @value, @message)
//   FUNI_INVCALC(code, y, @tax, @gross, @message)
//   VF_CF, VF_FUNI, VF_DICT(key, @name, @counter)
//   CF_NUME(type), CF_FUNI_PICT(area, field, type), DICT_NDEN(), DICT_LDEN()
//   HLP_CF(top, left, bottom, enter), HELP_DICT({...}), HLP_DICTR(top, left,
//   bottom, enter, filter)
//   CF_RELLOCK, CF_RELUPD, CF_RELUNLOCK (save hooks: no related table)
// COFCT and CODICT show their error on the message row (and wait for a key)
// only when the caller passed no error argument. A wrong argument type is
// answered by the routine's own error, never a runtime error.
#pragma once

#include "xbase/registry.h"

namespace reference {

void register_reference_functions(xb::Registry& r);

}  // namespace reference
