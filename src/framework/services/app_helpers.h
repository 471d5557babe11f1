// Small helpers many screens share: the mark of the chosen pull-down item
// (X_MARCPDOPT), the help columns of a parameter (X_READ_HLPCOL), the
// bottom-row question with its answer by reference (X_MESQRY) and the
// empty file-manager hook (X_FILEMAN).
#pragma once

#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

// Every item's text (a PCmd's first slot, or a text item) gets a blank as
// its first character, the item `n` (1-based) chr(16); the result is that
// item's text without its first character ("" for no such item).
std::string X_MARCPDOPT(const xb::Value& items, int n);

// The parameter's text elements lowered and without blanks; anything else
// gives {}.
xb::Value X_READ_HLPCOL(const std::string& section, const std::string& name);

void register_app_helper_functions(xb::Registry& r);

}  // namespace services
