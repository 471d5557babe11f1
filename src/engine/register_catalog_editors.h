// The catalog editors' routines, registered by name for stored expressions
// (part of register_engine_functions): OP_CMPS, HLP_CMPS, HLP_TFL, CMPS_OPER,
// TFL_REFR, TFL_AFNCOL, TFL_AFLAT.
#pragma once

#include "xbase/registry.h"

namespace engine {

void register_catalog_editor_functions(xb::Registry& r);

}  // namespace engine
