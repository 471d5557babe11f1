#include "statements/screens/entries.h"
#include "statements/screens/register.h"

namespace statements::screens {

bool OP_SITB(const xb::Value&, const xb::Value&) { return true; }
void register_statement_functions(xb::Registry& r) { (void)r; }

}  // namespace statements::screens
