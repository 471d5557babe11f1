#include "engine/calculation.h"

#include "engine/calculation_plan.h"

#include <cctype>

#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/field_ids.h"
#include "framework/services/error_site.h"
#include "framework/ui/messages.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/variables.h"

namespace engine {

namespace {

struct CalculationState {
  std::string marks;  // "X" per descriptor without an applicable formula
  // The innermost calculation's field being calculated (its plan's text).
  const std::string_view* calculating = nullptr;
  services::ErrorSites* sites = nullptr;  // the runtime's, kept once found
};

CalculationState& calculation_state() { return xb::rt().state<CalculationState>(); }

services::ErrorSites& calculation_sites(CalculationState& state) {
  if (!state.sites) state.sites = &services::error_sites();
  return *state.sites;
}

// The descriptors of the current file, loaded when needed; null when none.
xb::ArrayPtr calculation_descriptors() {
  if (!current_entry().loaded() && !load_descriptors()) return nullptr;
  const xb::Value& list = current_entry().descriptors();
  return list.is_array() ? list.array() : nullptr;
}

// What of a field runs, as an error that ends the program names it.
constexpr std::string_view kFormulaSite = "CMPF";
constexpr std::string_view kInitialSite = "FINI";

// The field being calculated and the error site naming it, for the
// calculation's time: a calculation run by a formula has its own, and the
// outer one is named again when it ends. Both are given back on every way
// out, before the plan holding the texts is let go.
class CalculatingField {
 public:
  explicit CalculatingField(CalculationState& state)
      : state_(state), outer_(state.calculating), site_(calculation_sites(state), id_, kFormulaSite) {
    state_.calculating = &id_;
  }
  ~CalculatingField() { state_.calculating = outer_; }
  CalculatingField(const CalculatingField&) = delete;
  CalculatingField& operator=(const CalculatingField&) = delete;
  void set(const std::string& id) { id_ = id; }
  // Names the field's initial value (run when its formula gave NIL) or,
  // back, its formula. An error leaving the initial value leaves the walk.
  void running_initial(bool initial) { site_.set_text(initial ? kInitialSite : kFormulaSite); }

 private:
  CalculationState& state_;
  const std::string_view* outer_;
  std::string_view id_;
  services::FieldErrorSite site_;
};

xb::Value calculation_run(const xb::Value& block) {
  if (!block.is_block()) return xb::Value();
  return block.block()->call({});
}

// Stores a value into the field's variable when its type is the field's;
// numbers get the field's decimals, codes and texts (with `fit`) its width.
void calculation_store(const PlannedField& f, xb::Value v, bool fit) {
  if (f.wanted == 0 || v.type_letter() != f.wanted) {
    ui::H_MESERR(f.variable + " - tip cimp # tip valoare", 0);
    return;
  }
  if (f.type == 'N') {
    v = xb::round_number(v.num_or(0), std::max(f.decimals, 0));
  } else if (fit && (f.type == 'C' || f.type == 'T')) {
    v = xb::Value(xb::padded(v.str_or(), static_cast<std::size_t>(std::max(f.width, 0))));
  }
  if (xb::Value* cell = planned_cell(f.variable, f.variable_cell)) {
    *cell = std::move(v);
  } else {
    xb::rt().vars.assign(f.variable, std::move(v));
  }
}

// The first formula of the field that applies to the record, or null. The
// condition field's value is read once: nothing runs between the formulas.
const xb::Value* calculation_formula(const PlannedField& f) {
  const std::string* value = nullptr;
  bool read = false;
  for (const PlannedFormula& p : f.formulas) {
    if (p.always) return &p.block;
    if (f.condition_variable.empty()) continue;
    if (!read) {
      read = true;
      if (const xb::Value* cell = planned_cell(f.condition_variable, f.condition_cell)) {
        const xb::Value& current = cell->deref();
        if (current.is_string()) value = &current.str();
      }
    }
    if (!value) continue;
    const std::string& condition = p.condition;
    if (condition.compare(0, value->size(), *value) == 0 && condition.size() >= value->size()) return &p.block;
  }
  return nullptr;
}

// The empty value of the field's type (as empty_field_value).
xb::Value planned_empty_value(const PlannedField& f) {
  switch (f.type) {
    case 'C':
    case 'T':
    case 'F': return xb::Value(std::string(static_cast<std::size_t>(std::max(f.width, 0)), ' '));
    case 'N': return xb::Value::number(0, std::max(f.decimals, 0));
    case 'D': return xb::Value(xb::Date());
    case 'L': return xb::Value(false);
    default: return xb::Value(std::string());
  }
}

void calculation_mark(CalculationState& state, std::size_t descriptor, bool marked) {
  std::string& marks = state.marks;
  if (marks.size() < descriptor + 1) marks.resize(descriptor + 1, ' ');
  marks[descriptor] = marked ? 'X' : ' ';
}

}  // namespace

void reset_no_formula_marks(int fields) { calculation_state().marks.assign(static_cast<std::size_t>(std::max(fields, 0)), ' '); }

void set_no_formula_mark(int descriptor, bool marked) {
  if (descriptor < 1) return;
  std::string& marks = calculation_state().marks;
  if (marks.size() < static_cast<std::size_t>(descriptor)) marks.resize(static_cast<std::size_t>(descriptor), ' ');
  marks[static_cast<std::size_t>(descriptor) - 1] = marked ? 'X' : ' ';
}

std::string no_formula_marks() { return calculation_state().marks; }

std::string field_being_calculated() {
  const std::string_view* id = calculation_state().calculating;
  return id ? std::string(*id) : std::string();
}

void calculate_record(CalcMode mode, std::string_view id) {
  const std::shared_ptr<const CalculationPlan> plan = calculation_plan();
  if (!plan) return;
  const std::vector<PlannedField>& fields = plan->fields;
  std::size_t start = 0;
  std::string wanted(xb::trimmed(id));
  for (char& c : wanted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!wanted.empty()) {
    wanted = xb::padded(wanted, 6);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].id == wanted) {
        start = i + 1;
        break;
      }
    }
  }
  CalculationState& state = calculation_state();
  CalculatingField calculating(state);
  for (std::size_t i = start; i < fields.size(); ++i) {
    const PlannedField& f = fields[i];
    if (!f.open) continue;
    if (mode == CalcMode::NotEntered && f.entered) continue;
    calculating.set(f.variable);
    const xb::Value* formula = calculation_formula(f);
    calculation_mark(state, i, f.has_formulas && !formula);
    if (!formula) continue;
    xb::Value v = calculation_run(*formula);
    if (v.is_nil() && f.initial.is_block()) {
      calculating.running_initial(true);
      v = calculation_run(f.initial);
      calculating.running_initial(false);
    }
    if (v.is_nil()) v = planned_empty_value(f);
    calculation_store(f, std::move(v), true);
  }
}

void initial_values() {
  const std::shared_ptr<const CalculationPlan> plan = calculation_plan();
  if (!plan) return;
  std::string_view running;  // the field whose initial value runs
  const services::FieldErrorSite site(calculation_sites(calculation_state()), running, kInitialSite);
  for (const PlannedField& f : plan->fields) {
    if (!f.open || !f.initial.is_block()) continue;
    running = f.variable;
    xb::Value v = calculation_run(f.initial);
    if (v.is_nil()) continue;  // no initial value for this record
    calculation_store(f, std::move(v), false);
  }
}

std::string no_formula_message() {
  const std::string& marks = calculation_state().marks;
  if (marks.find('X') == std::string::npos) return {};
  const xb::ArrayPtr list = calculation_descriptors();
  std::string ids;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (marks[i] != 'X') continue;
    if (!ids.empty()) ids.append(", ");
    if (list && i < list->items.size()) ids.append(xb::rtrim(FieldDescriptor(list->items[i]).id()));
  }
  std::string message = "*** ";
  message.append(ids).append(" fara frm. de calcul adecvat");
  return message;
}

int message_level(std::string_view text) {
  if (text.empty()) return 0;
  if (text.substr(0, 3) == "***") return 3;
  if (text.substr(0, 2) == "**") return 2;
  if (text[0] == '*') return 1;
  return 3;
}

std::string record_messages(bool all) {
  std::string missing = no_formula_message();
  if (!missing.empty()) return missing;
  const std::shared_ptr<const CalculationPlan> plan = calculation_plan();
  if (!plan) return {};
  std::vector<std::string> texts;
  for (const PlannedField& f : plan->fields) {
    if (!f.open || !f.error_field) continue;
    const xb::Value* cell = planned_cell(f.variable, f.variable_cell);
    const xb::Value* v = cell ? &cell->deref() : nullptr;
    const std::string text = v && v->is_string() ? xb::rtrim(v->str()) : std::string();
    if (xb::trimmed(text).empty()) continue;
    texts.push_back(text[0] == '*' ? text : "*** " + text);
  }
  std::string out;
  for (int level = 3; level >= 1; --level) {
    for (const std::string& t : texts) {
      if (message_level(t) != level) continue;
      if (!all) return t;
      if (!out.empty()) out.push_back(';');
      out.append(t);
    }
  }
  return out;
}

}  // namespace engine
