/*
 * Moves one record's values between the current table and the variables that forms and formulas
 * use. A RecordFrame comes first, as it declares the variables the other functions assign; then
 * init_fields or read_fields fills them, and write_fields stores them. The descriptor list decides
 * which variables exist, and SAL_NB_UPD carries the record's update counter alongside.
 */
#include "engine/record_fields.h"

#include "engine/calculation.h"
#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/record_variables.h"
#include "framework/services/update_counter.h"
#include "framework/ui/messages.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace engine {
namespace {

// Declaring, assigning and reading all go through this trimmed name, so they meet in the same
// variable.
std::string record_variable(const FieldDescriptor& d) { return xb::trim(d.id()); }

// The field's column in the current table, or -1 (message shown).
int record_column(xb::table::WorkArea& a, const FieldDescriptor& d) {
  const int i = a.field_index(field_column(record_variable(d)));
  if (i < 0) ui::H_MESERR("Cimpul " + record_variable(d) + " lipseste din fisier !", 0.0);
  return i;
}

}  // namespace

// The list is empty when loading fails or gives no array, and items that are not arrays are passed
// over, so callers can loop without checks.
std::vector<FieldDescriptor> current_fields() {
  std::vector<FieldDescriptor> out;
  if (!current_entry().loaded() && !load_descriptors()) return out;
  const xb::Value& list = current_entry().descriptors();
  if (!list.is_array()) return out;
  for (const xb::Value& v : list.arr().items) {
    if (v.deref().is_array()) out.emplace_back(v);
  }
  return out;
}

RecordFrame::RecordFrame(std::string_view operation) {
  frame_.declare("X_OPER", xb::Value(std::string(operation)));
  for (const char* name : {"SECT_NB_UPD", "SECT_DENUM", "GETN_SECT", "PER_NB_UPD", "GETN_PER", "GETV",
                           "H_SAYGETLIST", "XM_1", "XM_2", "XM_3", "XM_10", "X_MESERR"}) {
    frame_.declare(name);
  }
  frame_.declare("SAL_NB_UPD", xb::Value(0));
  frame_.declare("X_SUBOPER", xb::Value(std::string()));
  // Declared without values: the fields stay unfilled until init_fields or read_fields runs.
  for (const FieldDescriptor& d : current_fields()) frame_.declare(record_variable(d));
}

int record_counter_read() { return static_cast<int>(xb::rt().vars.get("SAL_NB_UPD").num_or(0)); }

xb::Value field_value(const FieldDescriptor& d) { return xb::rt().vars.get(record_variable(d)); }

void init_fields() {
  for (const FieldDescriptor& d : current_fields()) xb::rt().vars.assign(record_variable(d), empty_field_value(d));
  xb::rt().vars.assign("SAL_NB_UPD", xb::Value(0));
  // The formulas run last, so they find every field already emptied and their results are not
  // overwritten.
  initial_values();
}

void read_fields() {
  if (!current_entry().loaded()) load_descriptors();
  xb::table::WorkArea& a = xb::table::current_table();
  // The variables are filled inside the callback, which may run more than once, so it must do
  // nothing but read. The counter returned belongs to the values kept.
  const int counter = services::read_stable([&a] { read_record_variables(a); });
  xb::rt().vars.assign("SAL_NB_UPD", xb::Value(counter));
}

// SAL_NB_UPD is left as it was read.
void write_fields() {
  if (!current_entry().loaded()) load_descriptors();
  write_record_variables(xb::table::current_table(), screen_record_write());
}

void copy_carried(int screen) {
  xb::table::WorkArea& a = xb::table::current_table();
  for (const FieldDescriptor& d : current_fields()) {
    // Closed fields are passed over even when marked "C".
    if (!d.open() || FieldDescriptor::mark(d.screen_marks(), screen) != 'C') continue;
    const int i = record_column(a, d);
    // A missing column has its message shown, its variable keeps its value, and the remaining
    // fields are still copied.
    if (i >= 0) xb::rt().vars.assign(record_variable(d), a.get(i));
  }
}

}  // namespace engine
