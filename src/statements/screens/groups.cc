#include "statements/screens/register.h"

namespace statements::screens {

void register_group_functions(xb::Registry& r) { (void)r; }

}  // namespace statements::screens
