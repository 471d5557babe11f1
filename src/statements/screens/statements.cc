#include "statements/screens/register.h"

namespace statements::screens {

void register_statement_functions(xb::Registry& r) { (void)r; }

}  // namespace statements::screens
