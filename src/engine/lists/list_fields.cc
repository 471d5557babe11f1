/*
 * Gathers what a list prints about its fields. Descriptors are loaded first, then filtered by
 * openness and by their mark for the list; those kept become ListField entries, which
 * list_field_value later reads against the work area. Values become text through the field's input
 * picture.
 */
#include "engine/lists/list_fields.h"

#include "engine/descriptor_load.h"
#include "engine/descriptor_picture.h"
#include "engine/engine_files.h"
#include "engine/field_ids.h"
#include "print/report.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace engine {

namespace {

constexpr int kMarkedLists = 15;  // LL holds one mark per list 1-15

}  // namespace

std::vector<ListField> list_fields(int list_number) {
  std::vector<ListField> out;
  // The range test comes first, so a number such as 0 or 16 returns empty without loading
  // descriptors.
  if (list_number < 1 || list_number > kMarkedLists || !load_descriptors()) return out;
  xb::table::WorkArea* area = xb::table::work_areas().find(current_slot());
  const xb::Value descriptors = current_entry().descriptors();
  if (!descriptors.is_array()) return out;
  for (const xb::Value& item : descriptors.arr().items) {
    const FieldDescriptor d(item);
    if (!d.open()) continue;
    const char mark = FieldDescriptor::mark(d.list_marks(), list_number);
    if (mark == ' ') continue;
    // Without an open work area the field is still listed, with column -1, which list_field_value
    // turns into an empty value.
    ListField f{d, mark, area ? area->field_index(field_column(d.id())) : -1};
    out.push_back(std::move(f));
  }
  return out;
}

std::string list_period_name() {
  const xb::Value v = xb::rt().vars.exists("NUMEPERIOADA") ? xb::rt().vars.get("NUMEPERIOADA") : xb::Value();
  return v.is_string() ? xb::trim(v.str()) : std::string();
}

xb::Value list_field_value(xb::table::WorkArea& area, const ListField& f) {
  // Past the last record there is nothing to read, so the result is again the empty value of the
  // field's type.
  if (f.column < 0 || area.eof()) return empty_field_value(f.field);
  return area.get(f.column);
}

std::string list_key_text(const FieldDescriptor& field, const xb::Value& value) {
  return xb::trim(print::X_TRANSFORM(value, descriptor_picture(field, PictureUse::Input)));
}

}  // namespace engine
