// The small routines stored formulas call: XTIPTOT, TFLD, DIFDATEYM,
// X_ISALLDIGIT, UT, "_", CMPE_GETOPER and CMPE_PUTOPER.
#pragma once

#include "xbase/registry.h"

namespace engine {

void register_helper_functions(xb::Registry& r);

}  // namespace engine
