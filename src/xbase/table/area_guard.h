// AreaGuard: keeps what a routine switches while it looks elsewhere in a
// table, and puts it back on every way out (return, error, program end):
// the current work area, and of the table's area its order, its record (the
// phantom record included) and its filter, restored as its block together
// with its text (a filter set by block alone is never lost, and its text is
// not compiled again).
//
// The destructor is noexcept and only restores state. Putting the record
// back reads it again unless the area still stands on it.
#pragma once

#include <cstdint>
#include <string>

#include "xbase/table/workarea.h"

namespace xb {

class AreaGuard {
 public:
  explicit AreaGuard(table::WorkArea& area);
  AreaGuard(const AreaGuard&) = delete;
  AreaGuard& operator=(const AreaGuard&) = delete;
  ~AreaGuard() noexcept;

 private:
  table::WorkArea& area_;
  int current_;
  int order_;
  std::uint32_t recno_;
  BlockPtr filter_;
  std::string filter_text_;
};

}  // namespace xb
