// Every routine of the print module offered to stored expressions, in one
// call: the print object and column, the job and page routines, the
// printer test, the list catalog writer, H_STRLINE, the text attributes,
// the spreadsheet XML writer, the template conversion and the text viewer.
#pragma once

#include "xbase/registry.h"

namespace print {

void register_print_functions(xb::Registry& r);

}  // namespace print
