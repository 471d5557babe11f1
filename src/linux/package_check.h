// The check a package passes before anything reads it for a transfer (the
// package screen, a statement import, the unattended install): all four
// files exist and open as tables; each has the key fields of its statement
// table as character fields (COD in _G and _S; CODS and CODR in _R; CODS
// and CODC in _C; CP01-CP15 in _G; C01-C15, TR and PRIM in _R); every record
// reads. A failure gives "Pachet eronat: " + file name + " - " + the reason
// (the table layer's for a damaged file). Nothing is written.
//
// QuietTableErrors: while it lives, table errors are raised as exceptions
// (xb::ErrorException) instead of going to the program's error block, so a
// package from elsewhere can be refused with a message.
#pragma once

#include <optional>
#include <string>

#include "xbase/value.h"

namespace utility {

class QuietTableErrors {
 public:
  QuietTableErrors();
  ~QuietTableErrors();
  QuietTableErrors(const QuietTableErrors&) = delete;
  QuietTableErrors& operator=(const QuietTableErrors&) = delete;

 private:
  xb::Value previous_;
};

inline constexpr const char* kPackageErrorPrefix = "Pachet eronat: ";

std::optional<std::string> check_package(const std::string& dir, const std::string& name);

}  // namespace utility
