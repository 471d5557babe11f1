#include "engine/record_variables.h"

#include <algorithm>

#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/field_ids.h"
#include "framework/ui/messages.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/dbf_format.h"

namespace engine {

namespace {

template <class Fn>
void each_record_field(Fn&& fn) {
  const xb::Value& list = current_entry().descriptors();
  if (!list.is_array()) return;
  for (const xb::Value& item : list.arr().items) fn(FieldDescriptor(item));
}

// A value a column of DBF type `type` takes.
bool record_value_fits(char type, const xb::Value& v) {
  switch (type) {
    case 'C':
    case 'M': return v.is_string();
    case 'N': return v.is_number();
    case 'D': return v.is_date();
    case 'L': return v.is_logical();
    default: return false;
  }
}

// One field's variable into its column.
void record_put(xb::table::WorkArea& area, const RecordColumns::Field& f, const xb::Value& v,
                std::vector<std::string>& too_wide) {
  if (v.is_nil()) return;
  if (!record_value_fits(f.type, v)) {
    ui::H_MESERR(f.id + " - tip cimp # tip valoare", 0);
    return;
  }
  if (f.type == 'M' && area.get(f.column).str_or() == v.str()) return;  // a memo untouched stays
  put_column_value(area, f.column, v, too_wide);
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
    if (!item.deref().is_array()) continue;
    const FieldDescriptor d(item);
    RecordColumns::Field f{d.id(), xb::trim(d.id()), area.field_index(field_column(d.id())), d.open(), ' '};
    if (f.column >= 0) f.type = area.fields()[static_cast<std::size_t>(f.column)].type;
    else if (f.open) ui::H_MESERR("Cimpul " + f.variable + " lipseste din fisier !", 0.0);
    out.fields.push_back(std::move(f));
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

void record_columns_write(xb::table::WorkArea& area, const RecordColumns& columns, const RecordWrite& how) {
  std::vector<std::string> here;
  std::vector<std::string>& too_wide = how.too_wide ? *how.too_wide : here;
  for (const RecordColumns::Field& f : columns.fields) {
    if (f.column < 0 || !f.open) continue;
    const std::shared_ptr<xb::Value> cell = xb::rt().vars.find(f.variable);
    if (!cell) continue;
    record_put(area, f, cell->deref(), too_wide);
  }
  if (how.bump_counter) bump_update_counter(area);
  if (const std::string said = too_wide_message(here); !said.empty()) ui::H_MESERR(said, 0);
}

}  // namespace

void read_record_variables(xb::table::WorkArea& area, RecordColumns& columns) {
  record_columns_current(area, columns);
  record_columns_read(area, columns);
}

void write_record_variables(xb::table::WorkArea& area, RecordColumns& columns, const RecordWrite& how) {
  record_columns_current(area, columns);
  record_columns_write(area, columns, how);
}

void read_record_variables(xb::table::WorkArea& area) { record_columns_read(area, record_columns(area)); }

void write_record_variables(xb::table::WorkArea& area, const RecordWrite& how) {
  record_columns_write(area, record_columns(area), how);
}

bool put_column_value(xb::table::WorkArea& area, int column, const xb::Value& value,
                      std::vector<std::string>& too_wide) {
  const xb::dbf::Field& f = area.fields().at(static_cast<std::size_t>(column));
  const xb::Value& v = value.deref();
  if (f.type != 'N' || !v.is_number()) {
    area.put(column, v);
    return true;
  }
  const std::string text = xb::dbf::format_number(v.num(), f.length, f.decimals);
  if (!text.empty()) {
    area.put_raw(column, text);
    return true;
  }
  area.put_raw(column, std::string(static_cast<std::size_t>(f.length), '*'));
  if (std::find(too_wide.begin(), too_wide.end(), f.name) == too_wide.end()) too_wide.push_back(f.name);
  return false;
}

std::string too_wide_message(const std::vector<std::string>& columns) {
  if (columns.empty()) return {};
  std::string ids;
  for (const std::string& c : columns) {
    if (!ids.empty()) ids += ", ";
    ids += c.starts_with('S') ? c.substr(1) : c;  // the column of field J_03 is SJ_03
  }
  std::string out = "Valoare prea mare pentru cimp, marcat cu *: ";
  out += ids;
  return out;
}

void bump_update_counter(xb::table::WorkArea& area) {
  const int counter = area.field_index("NB_UPD");
  if (counter < 0) return;
  const long long n = static_cast<long long>(area.get(counter).num_or(0));
  area.put(counter, xb::Value(n >= 999 ? 0 : n + 1));
}

}  // namespace engine
