#include "statements/screens/entries.h"
#include "statements/screens/register.h"

namespace statements::screens {

bool INI_GRUP() { return true; }
bool GRSI_VIEW() { return true; }
void register_group_init_functions(xb::Registry& r) { (void)r; }

}  // namespace statements::screens
