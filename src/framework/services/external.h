// The routines with which the program reaches outside itself (shell and
// programs, workstation-tool requests, mail, automation, web page,
// executable kinds, tree deletion) and the application helpers screens
// share, registered for stored expressions.
#pragma once

#include "xbase/registry.h"

namespace services {

void register_external_functions(xb::Registry& r);

}  // namespace services
