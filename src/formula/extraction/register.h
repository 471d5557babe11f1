// Registration of extraction's routines for stored expressions:
//   SEL_EXTRAGERE(codes, selection)   the statements of an array of codes
//   RNDB_EXTRAGERE(), RNDB_GOLIRE(), RNDB_RECALCUL(mode)
//                                     the current statement of "sitb"
//   B_TRANSFORM(value, picture, primary, @mark)   with the current
//                                     statement's unit factor
//   B_1TRANSFORM(text, column), B_TRANSFVAL(value, column),
//   B_IPICTURE(type), B_BPICTURE(column), B_IMPLVAL(column)
//                                     a column being a title entry of the
//                                     layout {heading, type, width, decimals, period}
// Each program's main() calls it once on the process registry.
#pragma once

#include "xbase/registry.h"

namespace formula::extraction {

void register_extraction_functions(xb::Registry& r);

}  // namespace formula::extraction
