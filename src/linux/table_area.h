// A table the utility edition opens by file path in a work area of its own
// (a package file, a scratch copy), closed again when the object goes and the
// area that was current selected again.
#pragma once

#include <string>

#include "xbase/table/areas.h"

namespace utility {

class TableArea {
 public:
  TableArea(std::string path, std::string alias, bool exclusive, bool readonly = false);
  ~TableArea();
  TableArea(const TableArea&) = delete;
  TableArea& operator=(const TableArea&) = delete;

  // Opens it; false when the table layer gives up.
  bool open();
  void close();
  bool is_open() const { return number_ != 0; }
  int number() const { return number_; }
  xb::table::WorkArea& table();

 private:
  std::string path_, alias_;
  bool exclusive_, readonly_;
  int number_ = 0;
  int previous_;
};

}  // namespace utility
