// What calculating a record needs of each field descriptor of the current
// engine file, worked out once per loaded descriptor list rather than per
// record: the variable's name, whether the field is open or entered by the
// user (an "M" or "C" anywhere in its screen marks), its type, width and
// decimals, the runtime type its values must have, its condition variable,
// its formulas {condition, block} and initial-value block, and whether it is
// an error-level field (C or T, id = code + "Z" + one digit).
//
// The plan belongs to the list it was made from (slot 4 of the entry): a
// list loaded again, or another file's, gets a plan of its own. The engine
// never changes a loaded list in place; a list grown or shrunk by a stored
// expression is planned again.
//
// The cells of the fields' variables and condition variables are found the
// first time they are used and kept while the runtime's variables keep
// their bindings (xb::VariableStore::bindings); a variable declared or
// released, or a frame ended, since they were found makes them be found
// again at their next use, so a cell kept is always the one the name finds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xbase/value.h"

namespace engine {

struct PlannedFormula {
  std::string condition;  // the condition value as stored (C30)
  xb::Value block;        // the compiled formula, or NIL
  bool always = false;    // the condition begins with "~"
};

// A variable's cell as last found (see above).
struct PlannedCell {
  std::uint64_t bindings = 0;  // the bindings it was found under; 0 never
  std::shared_ptr<xb::Value> cell;
};

// The visible cell of `name` (null when no variable has that name), found
// again only when the bindings changed since `kept` was found.
xb::Value* planned_cell(const std::string& name, PlannedCell& kept);

struct PlannedField {
  std::string id;        // as in the descriptor (padded to six)
  std::string variable;  // the id trimmed: the field's variable
  bool open = false;
  bool entered = false;  // "M" or "C" in the screen marks
  bool error_field = false;
  bool has_formulas = false;  // the descriptor lists formulas (valid or not)
  char type = ' ';
  int width = 0;
  int decimals = 0;
  char wanted = 0;  // the runtime type letter its values need; 0 = none fits
  std::string condition_variable;  // the condition field's id trimmed, "" = none
  std::vector<PlannedFormula> formulas;
  xb::Value initial;
  mutable PlannedCell variable_cell;   // the cell of `variable`
  mutable PlannedCell condition_cell;  // the cell of `condition_variable`
};

struct CalculationPlan {
  xb::ArrayPtr list;  // the descriptor list planned (held, so it stays itself)
  std::size_t size = 0;
  std::string code;
  std::vector<PlannedField> fields;
};

// The plan of the current file's descriptors (loaded when needed); null when
// they cannot be loaded. Hold the pointer while calculating: a formula may
// cause the descriptors to be loaded again.
std::shared_ptr<const CalculationPlan> calculation_plan();

}  // namespace engine
