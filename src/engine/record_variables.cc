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

RecordColumns record_columns(xb::table::WorkArea& area) {
  RecordColumns out;
  const xb::Value& list = current_entry().descriptors();
  if (!list.is_array()) return out;
  out.list = list.array();
  out.fields.reserve(out.list->items.size());
  for (const xb::Value& item : out.list->items) {
    const FieldDescriptor d(item);
    out.fields.push_back({xb::trim(d.id()), area.field_index(field_column(d.id())), d.open()});
  }
  return out;
}

namespace {

// The columns found again when the file's descriptors changed since.
void record_columns_current(xb::table::WorkArea& area, RecordColumns& columns) {
  const xb::Value& list = current_entry().descriptors();
  const xb::ArrayPtr now = list.is_array() ? list.array() : nullptr;
  if (now != columns.list) columns = record_columns(area);
}

void record_columns_read(xb::table::WorkArea& area, const RecordColumns& columns) {
  for (const RecordColumns::Field& f : columns.fields) {
    if (f.column >= 0) xb::rt().vars.assign(f.variable, area.get(f.column));
  }
}

void record_columns_write(xb::table::WorkArea& area, const RecordColumns& columns) {
  for (const RecordColumns::Field& f : columns.fields) {
    if (f.column < 0 || !f.open) continue;
    if (const std::shared_ptr<xb::Value> cell = xb::rt().vars.find(f.variable)) area.put(f.column, *cell);
  }
  bump_update_counter(area);
}

}  // namespace

void read_record_variables(xb::table::WorkArea& area, RecordColumns& columns) {
  record_columns_current(area, columns);
  record_columns_read(area, columns);
}

void write_record_variables(xb::table::WorkArea& area, RecordColumns& columns) {
  record_columns_current(area, columns);
  record_columns_write(area, columns);
}

void read_record_variables(xb::table::WorkArea& area) { record_columns_read(area, record_columns(area)); }

void write_record_variables(xb::table::WorkArea& area) { record_columns_write(area, record_columns(area)); }

void bump_update_counter(xb::table::WorkArea& area) {
  const int counter = area.field_index("NB_UPD");
  if (counter < 0) return;
  const long long n = static_cast<long long>(area.get(counter).num_or(0));
  area.put(counter, xb::Value(n >= 999 ? 0 : n + 1));
}

}  // namespace engine
