// Every routine of the print module offered to stored expressions, in one
// call: the print object and column, the job and page routines, the
// printer test, the list catalog writer, H_STRLINE and the text attributes.
#pragma once

#include "xbase/registry.h"

namespace print {

void register_print_functions(xb::Registry& r);

}  // namespace print
