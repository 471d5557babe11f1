// The engine's entry, file window, record screens and VF_SAL, registered
// by name for stored expressions (part of register_engine_functions).
#pragma once

#include "xbase/registry.h"

namespace engine {

void register_screen_functions(xb::Registry& r);

}  // namespace engine
