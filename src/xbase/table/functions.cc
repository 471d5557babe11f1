#include "xbase/functions.h"

namespace xb {

void register_table_functions(Registry&) {}

}  // namespace xb
