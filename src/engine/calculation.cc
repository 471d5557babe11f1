#include "engine/calculation.h"

#include <cctype>

#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/field_ids.h"
#include "framework/ui/messages.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/variables.h"

namespace engine {

namespace {

struct CalculationState {
  std::string marks;        // "X" per descriptor without an applicable formula
  std::string calculating;  // the field being calculated
};

CalculationState& calculation_state() { return xb::rt().state<CalculationState>(); }

// The descriptors of the current file, loaded when needed; null when none.
xb::ArrayPtr calculation_descriptors() {
  if (!current_entry().loaded() && !load_descriptors()) return nullptr;
  const xb::Value& list = current_entry().descriptors();
  return list.is_array() ? list.array() : nullptr;
}

std::string calculation_variable(const FieldDescriptor& d) { return xb::trim(d.id()); }

// Clears the field being calculated on every way out.
class CalculatingField {
 public:
  CalculatingField() = default;
  ~CalculatingField() { calculation_state().calculating.clear(); }
  CalculatingField(const CalculatingField&) = delete;
  CalculatingField& operator=(const CalculatingField&) = delete;
  void set(std::string id) { calculation_state().calculating = std::move(id); }
};

xb::Value calculation_run(const xb::Value& block) {
  if (!block.is_block()) return xb::Value();
  return block.block()->call({});
}

// Stores a value into the field's variable when its type is the field's;
// numbers get the field's decimals, codes and texts (with `fit`) its width.
void calculation_store(const FieldDescriptor& d, const xb::Value& v, bool fit) {
  const std::string wanted = runtime_type_of_field(std::string(1, d.type()), "D");
  if (wanted.size() != 1 || v.type_letter() != wanted[0]) {
    ui::H_MESERR(calculation_variable(d) + " - tip cimp # tip valoare", 0);
    return;
  }
  xb::Value stored = v;
  if (d.type() == 'N') {
    stored = xb::round_number(v.num_or(0), std::max(d.decimals(), 0));
  } else if (fit && (d.type() == 'C' || d.type() == 'T')) {
    stored = xb::Value(xb::padded(v.str_or(), static_cast<std::size_t>(std::max(d.width(), 0))));
  }
  xb::rt().vars.assign(calculation_variable(d), stored);
}

// The first formula of the field that applies to the record, or null.
const xb::Value* calculation_formula(const FieldDescriptor& d) {
  const xb::Value& formulas = d.formulas();
  if (!formulas.is_array()) return nullptr;
  const std::string condition_field = xb::trim(d.condition_field());
  for (const xb::Value& pair : formulas.arr().items) {
    const xb::Value& p = pair.deref();
    if (!p.is_array() || p.arr().size() < 2) continue;
    const std::string condition = p.arr().at1(1).str_or();
    if (!condition.empty() && condition[0] == '~') return &p.arr().at1(2);
    if (condition_field.empty()) continue;
    const xb::Value current = xb::rt().vars.get(condition_field).deref();
    if (!current.is_string()) continue;
    const std::string value = current.str();
    if (condition.compare(0, value.size(), value) == 0 && condition.size() >= value.size()) return &p.arr().at1(2);
  }
  return nullptr;
}

bool calculation_has_formulas(const FieldDescriptor& d) {
  return d.formulas().is_array() && !d.formulas().arr().items.empty();
}

bool calculation_is_error_field(const FieldDescriptor& d, const std::string& code) {
  if (d.type() != 'C' && d.type() != 'T') return false;
  const std::string id = xb::trim(d.id());
  return id.size() == 4 && id.compare(0, 2, code) == 0 && id[2] == 'Z' &&
         std::isdigit(static_cast<unsigned char>(id[3]));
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

std::string field_being_calculated() { return calculation_state().calculating; }

void calculate_record(CalcMode mode, std::string_view id) {
  const xb::ArrayPtr list = calculation_descriptors();
  if (!list) return;
  std::size_t start = 0;
  std::string wanted(xb::trimmed(id));
  for (char& c : wanted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!wanted.empty()) {
    wanted = xb::padded(wanted, 6);
    for (std::size_t i = 0; i < list->items.size(); ++i) {
      if (FieldDescriptor(list->items[i]).id() == wanted) {
        start = i + 1;
        break;
      }
    }
  }
  CalculatingField calculating;
  for (std::size_t i = start; i < list->items.size(); ++i) {
    const FieldDescriptor d(list->items[i]);
    if (!d.open()) continue;
    if (mode == CalcMode::NotEntered) {
      const std::string marks = d.screen_marks();
      if (marks.find_first_of("MC") != std::string::npos) continue;
    }
    calculating.set(calculation_variable(d));
    const xb::Value* formula = calculation_formula(d);
    set_no_formula_mark(static_cast<int>(i) + 1, calculation_has_formulas(d) && !formula);
    if (!formula) continue;
    xb::Value v = calculation_run(*formula);
    if (v.is_nil()) v = calculation_run(d.initial_value());
    if (v.is_nil()) v = empty_field_value(d);
    calculation_store(d, v, true);
  }
}

void initial_values() {
  const xb::ArrayPtr list = calculation_descriptors();
  if (!list) return;
  for (const xb::Value& item : list->items) {
    const FieldDescriptor d(item);
    if (!d.open() || !d.initial_value().is_block()) continue;
    const xb::Value v = calculation_run(d.initial_value());
    if (v.is_nil()) continue;  // no initial value for this record
    calculation_store(d, v, false);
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
  const xb::ArrayPtr list = calculation_descriptors();
  if (!list) return {};
  const std::string code = current_code();
  std::vector<std::string> texts;
  for (const xb::Value& item : list->items) {
    const FieldDescriptor d(item);
    if (!d.open() || !calculation_is_error_field(d, code)) continue;
    const xb::Value v = xb::rt().vars.get(calculation_variable(d)).deref();
    const std::string text = v.is_string() ? xb::rtrim(v.str()) : std::string();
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
