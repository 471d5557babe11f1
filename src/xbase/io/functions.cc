#include "xbase/functions.h"

namespace xb {

void register_io_functions(Registry&) {}

}  // namespace xb
