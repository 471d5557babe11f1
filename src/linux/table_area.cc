/*
 * Opens a table in a new work area and reselects the area that was current at construction, so the
 * table is reached through table() and not through the current selection.
 */
#include "linux/table_area.h"

#include <stdexcept>

namespace utility {

TableArea::TableArea(std::string path, std::string alias, bool exclusive, bool readonly)
    : path_(std::move(path)),
      alias_(std::move(alias)),
      exclusive_(exclusive),
      readonly_(readonly),
      previous_(xb::table::work_areas().current_number()) {}

TableArea::~TableArea() {
  try {
    close();
  } catch (...) {
    // Closing on the way out of a failure: the failure is what is reported.
  }
}

bool TableArea::open() {
  xb::table::WorkAreas& w = xb::table::work_areas();
  xb::table::UseSpec spec;
  spec.path = path_;
  spec.alias = alias_;
  spec.mode.shared = !exclusive_;
  spec.mode.readonly = readonly_;
  spec.new_area = true;
  if (!w.use(spec)) {
    w.select(previous_);
    return false;
  }
  // The new area is current only until the next line, so its number is taken first.
  number_ = w.current_number();
  w.select(previous_);
  return true;
}

void TableArea::close() {
  // Zero means not open: the destructor does nothing after an explicit close.
  if (!number_) return;
  xb::table::WorkAreas& w = xb::table::work_areas();
  // The area may already have been closed through the work areas; the selection is still restored.
  if (w.find(number_)) w.close(number_);
  number_ = 0;
  w.select(previous_);
}

xb::table::WorkArea& TableArea::table() {
  xb::table::WorkArea* t = xb::table::work_areas().find(number_);
  if (!t) throw std::logic_error("table not open: " + path_);
  return *t;
}

}  // namespace utility
