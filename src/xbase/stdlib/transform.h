// TRANSFORM: a value shown through a picture ("@E 999,999.99", "@!", ...).
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace xb {

std::string transform(const Value& v, std::string_view picture);

}  // namespace xb
