// The column exports of the current engine file as the field catalog offers
// them (its "Vizualizare", "Modificare" and "Listare sel." items): the TFL
// rows of the file of kind "7" whose export file ("E" + the second
// character of the number) is declared in the program, whose name is not
// empty and whose list kind (TIPL) is "C", in key order. An export whose
// condition column (E?COND) the open "cmps" catalog lacks (EACOND-EJCOND
// are optional) is left out.
//
// with_exports(fixed, exports): the items of a pull-down: the fixed items,
// then, when there are exports, a rule of the line character as long as
// the longest item and one item per export (its plural name).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace engine {

struct ColumnExport {
  std::string code;  // "E1" ... "EJ"
  std::string name;  // the export file's plural name
};

std::vector<ColumnExport> column_exports(std::string_view file_code);

// `action(export)` makes each export item's action.
xb::Value with_exports(std::vector<xb::Value> fixed, const std::vector<ColumnExport>& exports,
                       const std::function<xb::Value(const ColumnExport&)>& action);

}  // namespace engine
