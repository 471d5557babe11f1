#include "framework/ui/browse/register.h"

#include "framework/ui/browse/filters.h"

namespace ui::browse {

void register_browse_functions(xb::Registry& r) { register_filter_functions(r); }

}  // namespace ui::browse
