// The engine's routines, registered by name for stored expressions.
#pragma once

#include "xbase/registry.h"

namespace engine {

// Registers the engine's routines; called by the program before the shell
// registers its own (whose stubs then stand only for what is not built).
void register_engine_functions(xb::Registry& r);

}  // namespace engine
