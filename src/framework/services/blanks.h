// Blank trimming for texts read from fields, variables and parameters: the
// runtime's one helper (xbase/blanks.h) under the framework's names.
#pragma once

#include "xbase/blanks.h"

namespace services {

using xb::rtrim;
using xb::trim;
using xb::trimmed;

}  // namespace services
