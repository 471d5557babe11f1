// The saves of a field's catalog row (the field form's Enter, Ctrl W, Tab;
// its delete), with the engine file's data table kept in step: the data
// table is rewritten first (CMPS_SALSTR) and the CMPS row is written and
// committed only once that succeeded. A restructure that cannot be done
// shows its message (H_MESERR) and the save ends Refused with the catalog
// row as it was (an appended row taken back).
//
// Each runs the update-counter rule (services/update_counter.h) on the
// open "cmps" catalog, which must be the current work area, with the
// current record the field (edit, delete) or anywhere (add):
//   save_field_edit    the row's counter as read, the field as the form
//                      holds it (its id unchanged), whether the data table
//                      changes (width or decimals of a non-memo field);
//   save_field_add     the new field (its id not yet in the catalog);
//   delete_field_row   the row's counter as read.
// `write_fields` puts the form's buffer into the current CMPS record.
// Every save that writes resets the file's descriptor list.
//
// DataTableAside: while it lives, this run's own shared copy of the file's
// data table (the file window's, when the editor was reached from it) is
// closed, so that the restructure can take the table exclusively; it is
// opened again in its work area, with its indexes, order and record, when
// the object ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_structure.h"
#include "framework/services/update_counter.h"

namespace engine {

services::SaveResult save_field_edit(int counter, const FieldShape& field, bool restructure,
                                     const std::function<void()>& write_fields);
services::SaveResult save_field_add(const FieldShape& field, const std::function<void()>& write_fields);
services::SaveResult delete_field_row(int counter);

// Whether a field's change needs the data table rewritten.
bool changes_data_table(const FieldShape& before, const FieldShape& after);

class DataTableAside {
 public:
  explicit DataTableAside(std::string_view code);
  ~DataTableAside();
  DataTableAside(const DataTableAside&) = delete;
  DataTableAside& operator=(const DataTableAside&) = delete;

 private:
  int area_ = 0;  // 0: nothing was set aside
  std::string path_, alias_;
  bool readonly_ = false;
  std::vector<std::string> indexes_;
  int order_ = 0;
  std::uint32_t recno_ = 0;
};

}  // namespace engine
