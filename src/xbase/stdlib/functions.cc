#include "xbase/functions.h"

namespace xb {

void register_standard_functions(Registry&) {}

}  // namespace xb
