/*
 * Fills one registry by calling the registration routine of each group in turn.
 */
#include "xbase/functions.h"

namespace xb {

void register_runtime_functions(Registry& r) {
  register_expression_functions(r);
  register_standard_functions(r);
  register_io_functions(r);
  register_table_functions(r);
  register_terminal_functions(r);
  register_object_functions(r);
}

}  // namespace xb
