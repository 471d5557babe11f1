// The table browse's routines offered to stored expressions: the filter
// predicates and H_NEXTSTR, and the browse window (H_NEWFCOLUMN,
// H_NEWFILEWINDOW and the HF_ routines).
#pragma once

#include "xbase/registry.h"

namespace ui::browse {

void register_browse_functions(xb::Registry& r);

}  // namespace ui::browse
