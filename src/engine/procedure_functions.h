// The formula procedures over engine files, registered for stored formulas:
// FIS_TOTAL, FIS_CENTRALIZARE, X_CENTRALIZARE, FIS_STERGERE, CIMP_TOTAL and
// CIMP_CIT.
#pragma once

#include "xbase/registry.h"

namespace engine {

void register_procedure_functions(xb::Registry& r);

}  // namespace engine
