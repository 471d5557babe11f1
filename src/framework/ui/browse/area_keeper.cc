#include "framework/ui/browse/area_keeper.h"

namespace ui::browse {

// Nothing was written while the position was kept, so putting the record
// back reads nothing but, in shared mode at the end, the record count.
AreaPosition::~AreaPosition() noexcept {
  if (filter_) {
    area_.set_filter(filter_, filter_text_);
  } else {
    area_.clear_filter();
  }
  area_.set_order(order_);
  area_.go_to(recno_);
}

}  // namespace ui::browse
