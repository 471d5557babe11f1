/*
 * Saves, adds and deletes a field's catalog row, changing the data table before the row. Each
 * operation fills a set of steps and passes it to the update-counter service: the step run before
 * the write rebuilds the table from the catalog's shapes with the pending change applied, and the
 * step run after it resets the file's descriptors. While the table is rebuilt, a scoped object
 * closes this run's shared copy and reopens it afterwards.
 */
#include "engine/field_save.h"

#include <algorithm>

#include "engine/engine_files.h"
#include "engine/field_restructure.h"
#include "framework/services/catalog.h"
#include "framework/ui/messages.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/areas.h"

namespace engine {

namespace {

using services::SaveResult;
using xb::table::WorkArea;

std::string field_save_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The file code is the first two characters of the id; a shorter id is returned whole.
std::string file_code_of(const FieldShape& f) { return f.id.substr(0, std::min<std::size_t>(2, f.id.size())); }

void reset_descriptors(std::string_view code) {
  if (const int n = find_file(code)) file_entry(n).set_descriptors(xb::Value());
}

// The data table rewritten to the catalog with `change` applied to it;
// false (the message shown) when it could not be.
bool rewrite_for(const std::string& code, const std::function<void(std::vector<FieldShape>&)>& change) {
  // The catalog row is not written yet, so the change is applied to this copy of the shapes; the
  // sort then moves an added field from the end to its place by id.
  std::vector<FieldShape> fields = catalog_field_shapes(code);
  change(fields);
  std::stable_sort(fields.begin(), fields.end(), [](const FieldShape& x, const FieldShape& y) { return x.id < y.id; });
  std::string problem;
  xb::table::WorkAreas& w = xb::table::work_areas();
  // Closing and reopening the table can move the current selection, and the catalog must be
  // current again when the save goes on.
  const int was = w.current_number();
  {
    // The inner block ends the object's life, and so reopens the table, before the selection is
    // restored and any message is shown.
    const DataTableAside aside(code);
    problem = CMPS_SALSTR(code, DataTableChange{fields, "", ""});
  }
  w.select(was);
  if (problem.empty()) return true;
  ui::H_MESERR(problem);
  return false;
}

bool same_id(const FieldShape& x, std::string_view id) { return xb::rtrim(x.id) == xb::rtrim(id); }

}  // namespace

// Decimals count only for a numeric field, and a field that ends up as a memo needs no rewrite
// whatever its width.
bool changes_data_table(const FieldShape& before, const FieldShape& after) {
  if (after.type == 'M') return false;
  return before.width != after.width || (after.type == 'N' && before.decimals != after.decimals);
}

SaveResult save_field_edit(int counter, const FieldShape& field, bool restructure,
                           const std::function<void()>& write_fields) {
  const std::string code = file_code_of(field);
  services::SaveSteps steps;
  if (restructure) {
    // The steps refer to locals and arguments by reference, so they are valid only during this
    // call. Without a restructure this one stays unset and only the row is written.
    steps.verify_before = [&] {
      return rewrite_for(code, [&](std::vector<FieldShape>& fields) {
        for (FieldShape& f : fields)
          if (same_id(f, field.id)) f = field;
      });
    };
  }
  steps.after_write = [&] { reset_descriptors(code); };
  return services::save_edit(counter, write_fields, steps);
}

SaveResult save_field_add(const FieldShape& field, const std::function<void()>& write_fields) {
  const std::string code = file_code_of(field);
  WorkArea& cmps = xb::table::current_table();
  // Padded to six characters so that it can be compared with the whole key of order 1.
  const std::string key = xb::padded(field.id, 6);
  const auto exists = [&cmps, key] {
    const std::uint32_t at = cmps.recno();
    const int order = cmps.order();
    cmps.set_order(1);
    // With softseek on, a missing key would leave the pointer on the next higher one; the guard
    // puts the user's setting back when the check ends.
    xb::SettingGuard exact(xb::rt().settings.softseek, false);
    bool found = cmps.seek(xb::Value(key));
    while (found && !cmps.eof() && cmps.deleted() && cmps.current_key(1) == key) {
      cmps.skip(1);
      found = !cmps.eof() && !cmps.deleted() && cmps.current_key(1) == key;
    }
    cmps.set_order(order);
    cmps.go_to(at);
    return found;
  };
  services::SaveSteps steps;
  steps.verify_before = [&] {
    return rewrite_for(code, [&](std::vector<FieldShape>& fields) { fields.push_back(field); });
  };
  steps.after_write = [&] { reset_descriptors(code); };
  return services::add_record(exists, write_fields, steps, services::UniqueKey{1, xb::Value(key)});
}

SaveResult delete_field_row(int counter) {
  WorkArea& cmps = xb::table::current_table();
  const int comp = cmps.field_index("COMP");
  // Copied out of the record now, because the steps that use the id run later.
  const std::string id = comp < 0 ? std::string() : std::string(cmps.raw(comp));
  const std::string code = id.substr(0, std::min<std::size_t>(2, id.size()));
  services::SaveSteps steps;
  steps.verify_before = [&] {
    return rewrite_for(code, [&](std::vector<FieldShape>& fields) {
      fields.erase(std::remove_if(fields.begin(), fields.end(), [&](const FieldShape& f) { return same_id(f, id); }),
                   fields.end());
    });
  };
  steps.after_write = [&] { reset_descriptors(code); };
  return services::delete_record(counter, steps);
}

// Remembers all that is needed to reopen the table before closing it. When the table is not open
// here, or is already open exclusively, area_ stays 0 and the destructor does nothing.
DataTableAside::DataTableAside(std::string_view code) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  const std::string alias = field_save_lower(code);
  WorkArea* a = w.find(alias);
  if (a == nullptr || a->exclusive()) return;
  area_ = w.number_of(alias);
  path_ = a->path();
  alias_ = std::string(a->alias());
  readonly_ = a->readonly();
  order_ = a->order();
  recno_ = a->recno();
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the directory is empty.
  const std::string dir = path_.substr(0, path_.find_last_of('/') + 1);
  for (int n = 1; n <= a->order_count(); ++n) {
    const std::string found = xb::table::locate_file(dir + a->order_name(n), ".ntx");
    indexes_.push_back(found.empty() ? dir + a->order_name(n) : found);
  }
  // Pending changes are written out before the close, so the exclusive open that follows reads
  // them.
  a->commit();
  w.close(area_);
}

DataTableAside::~DataTableAside() {
  if (area_ == 0) return;
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int was = w.current_number();
  // An exception must not leave a destructor, so a failed reopening is swallowed and the selection
  // is still restored below.
  try {
    w.select(area_);
    xb::table::UseSpec spec;
    spec.path = path_;
    spec.alias = alias_;
    spec.mode.shared = true;
    spec.mode.readonly = readonly_;
    spec.indexes = indexes_;
    if (w.use(spec)) {
      WorkArea& a = *w.find(area_);
      a.set_order(order_);
      // The old record number still fits after a rewrite, which appends the records in number
      // order, deleted ones included.
      a.go_to(recno_);
    }
  } catch (...) {
    // The window finds its table closed; nothing more to do here.
  }
  w.select(was);
}

}  // namespace engine
