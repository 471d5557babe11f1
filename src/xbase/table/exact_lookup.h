// ExactLookup: looks a key up exactly (SOFTSEEK off for the seek) on a
// table's first order, for a routine that checks a key or reads a row
// elsewhere in a table while the area stands on another record. While the
// object lives the area stands on what the seek reached (the row found, or
// the end); when it goes, the area's order and record (the phantom record
// included) are put back, on every way out. The record is read again even
// when the seek left the area on it.
//
// The destructor is noexcept: a restore that fails (an I/O error) leaves
// the area where it is. A seek that raises puts them back before the error
// goes on.
#pragma once

#include <cstdint>

#include "xbase/table/workarea.h"
#include "xbase/value.h"

namespace xb::table {

class ExactLookup {
 public:
  ExactLookup(WorkArea& area, const Value& key);
  ExactLookup(const ExactLookup&) = delete;
  ExactLookup& operator=(const ExactLookup&) = delete;
  ~ExactLookup() noexcept;

  bool found() const { return found_; }

 private:
  void put_back() noexcept;

  WorkArea& area_;
  std::uint32_t recno_;
  int order_;
  bool found_ = false;
};

}  // namespace xb::table
