#include "xbase/functions.h"

namespace xb {

void register_expression_functions(Registry&) {}

}  // namespace xb
