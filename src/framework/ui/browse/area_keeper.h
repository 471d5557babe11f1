// Keeps a work area's position while a routine looks elsewhere in it: the
// order, the record (the phantom record included) and the filter, restored
// as its block with its text, on every way out. The area must not have been
// written to meanwhile (putting the record back then reads nothing).
#pragma once

#include <cstdint>
#include <string>

#include "xbase/table/workarea.h"

namespace ui::browse {

class AreaPosition {
 public:
  explicit AreaPosition(xb::table::WorkArea& area)
      : area_(area),
        order_(area.order()),
        recno_(area.recno()),
        filter_(area.filter_block()),
        filter_text_(area.filter_text()) {}
  AreaPosition(const AreaPosition&) = delete;
  AreaPosition& operator=(const AreaPosition&) = delete;
  ~AreaPosition() noexcept;

 private:
  xb::table::WorkArea& area_;
  int order_;
  std::uint32_t recno_;
  xb::BlockPtr filter_;
  std::string filter_text_;
};

}  // namespace ui::browse
