// Registration of the framework services (and the sub-memo container they
// keep their parameters in) for stored expressions. Each program's main()
// calls it once on the process registry, after the runtime's own routines.
#pragma once

#include "xbase/registry.h"

namespace services {

void register_service_functions(xb::Registry& r);

}  // namespace services
