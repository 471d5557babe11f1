/*
 * Registers the functions of all the statement screens in one call, passing the same registry to
 * each group's own registration function.
 */
#include "statements/screens/register.h"

#include "statements/screens/correlations.h"

namespace statements::screens {

void register_statement_screen_functions(xb::Registry& r) {
  register_group_functions(r);
  register_group_init_functions(r);
  register_statement_functions(r);
  register_row_functions(r);
  register_correlation_functions(r);
  register_value_functions(r);
  register_export_window_functions(r);
}

}  // namespace statements::screens
