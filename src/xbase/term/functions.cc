#include "xbase/functions.h"

namespace xb {

void register_terminal_functions(Registry&) {}

}  // namespace xb
