// The form lines of a table's supplementary fields (the columns an
// installation adds after NB_UPD). Only the line telling how many fields a
// screen could not show is here:
//
//   H_CSSAYA(number, row, items)   appends to the form's item list (a
//       say/get list, items.h) a say item at `row`, column 1, reading
//       "Campuri neafisate: " + the number in two digits with a leading
//       zero ("Campuri neafisate: 03"). Gives the list.
#pragma once

#include "xbase/registry.h"
#include "xbase/value.h"

namespace ui::form {

// The text of the line.
std::string hidden_fields_text(int number);

xb::Value H_CSSAYA(int number, int row, const xb::Value& items);

void register_supplementary_functions(xb::Registry& r);

}  // namespace ui::form
