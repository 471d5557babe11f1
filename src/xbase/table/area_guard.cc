#include "xbase/table/area_guard.h"

#include "xbase/table/areas.h"

namespace xb {

AreaGuard::AreaGuard(table::WorkArea& area)
    : area_(area),
      current_(table::work_areas().current_number()),
      order_(area.order()),
      recno_(area.recno()),
      filter_(area.filter_block()),
      filter_text_(area.filter_text()) {}

AreaGuard::~AreaGuard() noexcept {
  try {
    if (filter_) {
      area_.set_filter(filter_, filter_text_);
    } else {
      area_.clear_filter();
    }
    area_.set_order(order_);
    if (area_.recno() != recno_) area_.go_to(recno_);
    table::work_areas().make_current(current_);
  } catch (...) {
    // A restore that fails leaves the position as it is; nothing escapes a
    // destructor.
  }
}

}  // namespace xb
