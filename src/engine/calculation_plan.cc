/*
 * Turns the current file's descriptors into a CalculationPlan kept in the runtime's state, so that
 * calculating a record reads prepared fields instead of descriptor arrays. calculation_plan loads
 * the descriptors when needed and passes each one to calculation_plan_field; planned_cell later
 * fills the cells kept inside those fields. The two caches have separate tests: a plan is matched
 * by list, size and code, a cell by the store's bindings.
 */
#include "engine/calculation_plan.h"

#include <cctype>

#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/field_ids.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/variables.h"

namespace engine {

namespace {

struct CalculationPlanState {
  std::shared_ptr<const CalculationPlan> plan;
};

// Comparing exactly two characters with the whole code means that a code of any other length
// matches nothing. With code "XY", "XYZ3" is an error field, while "XYZ" and "XYZ12" fail on their
// size.
bool planned_error_field(const FieldDescriptor& d, const std::string& variable, const std::string& code) {
  if (d.type() != 'C' && d.type() != 'T') return false;
  return variable.size() == 4 && variable.compare(0, 2, code) == 0 && variable[2] == 'Z' &&
         std::isdigit(static_cast<unsigned char>(variable[3]));
}

PlannedField calculation_plan_field(const FieldDescriptor& d, const std::string& code) {
  PlannedField f;
  f.id = d.id();
  f.variable = xb::trim(f.id);
  f.open = d.open();
  f.entered = d.screen_marks().find_first_of("MC") != std::string::npos;
  f.type = d.type();
  f.width = d.width();
  f.decimals = d.decimals();
  const std::string wanted = runtime_type_of_field(std::string(1, f.type), "D");
  f.wanted = wanted.size() == 1 ? wanted[0] : 0;
  f.error_field = planned_error_field(d, f.variable, code);
  f.condition_variable = xb::trim(d.condition_field());
  f.initial = d.initial_value();
  const xb::Value& formulas = d.formulas();
  if (formulas.is_array()) {
    f.has_formulas = !formulas.arr().items.empty();
    for (const xb::Value& pair : formulas.arr().items) {
      const xb::Value& p = pair.deref();
      // A malformed pair is dropped, yet has_formulas stays set, so a field with only such pairs
      // still counts as having formulas.
      if (!p.is_array() || p.arr().size() < 2) continue;
      std::string condition = p.arr().at1(1).str_or();
      // Must be worked out before the next line moves the condition away.
      const bool always = !condition.empty() && condition[0] == '~';
      f.formulas.push_back({std::move(condition), p.arr().at1(2), always});
    }
  }
  return f;
}

}  // namespace

xb::Value* planned_cell(const std::string& name, PlannedCell& kept) {
  const xb::VariableStore& vars = xb::rt().vars;
  if (kept.bindings != vars.bindings()) {
    kept.cell = vars.find(name);
    kept.bindings = vars.bindings();
  }
  // `kept` owns the cell, so the pointer lasts only until `kept` is filled again. A null result is
  // kept too: a missing name is not searched for again under the same bindings.
  return kept.cell.get();
}

std::shared_ptr<const CalculationPlan> calculation_plan() {
  FileEntry entry = current_entry();
  if (!entry.loaded()) {
    if (!load_descriptors()) return nullptr;
    entry = current_entry();
  }
  const xb::Value& list = entry.descriptors();
  if (!list.is_array()) return nullptr;
  const xb::ArrayPtr items = list.array();
  const std::string code = entry.code();
  std::shared_ptr<const CalculationPlan>& kept = xb::rt().state<CalculationPlanState>().plan;
  // The kept plan holds its list, so the address cannot be reused by a new list and comparing
  // pointers is enough to tell lists apart.
  if (kept && kept->list == items && kept->size == items->items.size() && kept->code == code) return kept;
  auto plan = std::make_shared<CalculationPlan>();
  plan->list = items;
  plan->size = items->items.size();
  plan->code = code;
  plan->fields.reserve(plan->size);
  for (const xb::Value& item : items->items) plan->fields.push_back(calculation_plan_field(FieldDescriptor(item), code));
  kept = plan;
  return kept;
}

}  // namespace engine
