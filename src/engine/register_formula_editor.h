// The formula catalog's routines for stored expressions: OP_CMPF,
// CMPF_WFILE, CMPE_WFILE, CMPE_GETTITLE, CMPF_PRINT, CMPF_FPRINT and
// CMPF_EPRINT (its second argument by reference).
#pragma once

#include "xbase/registry.h"

namespace engine {

void register_formula_editor_functions(xb::Registry& r);

}  // namespace engine
