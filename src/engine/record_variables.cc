#include "engine/record_variables.h"


#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/field_ids.h"
#include "engine/record_fields.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"

namespace engine {

namespace {

template <class Fn>
void each_record_field(Fn&& fn) {
  const xb::Value& list = current_entry().descriptors();
  if (!list.is_array()) return;
  for (const xb::Value& item : list.arr().items) fn(FieldDescriptor(item));
}

}  // namespace

void declare_record_variables(xb::PrivateFrame& frame) {
  each_record_field([&](const FieldDescriptor& d) { frame.declare(xb::trim(d.id()), empty_field_value(d)); });
}

void empty_record_variables() {
  each_record_field([](const FieldDescriptor& d) { xb::rt().vars.assign(xb::trim(d.id()), empty_field_value(d)); });
}

void read_record_variables(xb::table::WorkArea& area) {
  each_record_field([&](const FieldDescriptor& d) {
    const int column = area.field_index(field_column(d.id()));
    if (column >= 0) xb::rt().vars.assign(xb::trim(d.id()), area.get(column));
  });
}

void write_record_variables(xb::table::WorkArea& area) {
  each_record_field([&](const FieldDescriptor& d) {
    const int column = area.field_index(field_column(d.id()));
    if (column < 0 || !d.open()) return;
    const std::string name = xb::trim(d.id());
    if (xb::rt().vars.exists(name)) area.put(column, xb::rt().vars.get(name));
  });
  bump_update_counter(area);
}

void bump_update_counter(xb::table::WorkArea& area) {
  const int counter = area.field_index("NB_UPD");
  if (counter < 0) return;
  const long long n = static_cast<long long>(area.get(counter).num_or(0));
  area.put(counter, xb::Value(n >= 999 ? 0 : n + 1));
}

}  // namespace engine
