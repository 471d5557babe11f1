// The XML classes offered to stored expressions: TXMLDOCUMENT, TXMLNODE,
// TXMLITERATOR, TXMLITERATORSCAN and TXMLITERATORREGEX (their messages are
// listed in objects.h). Each call makes a new, empty object that :New fills.
#pragma once

#include "xbase/registry.h"

namespace xb::xml {

void register_xml_functions(Registry& r);

}  // namespace xb::xml
