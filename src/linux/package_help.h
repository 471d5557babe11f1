// The F1 lists of the package screens:
//
//   PACKHELP(dir, current): the complete packages of the directory (GETPACK)
//     in a list "Pachete" at rows 5 to 15, column 25, each as its name and
//     the date of its _G file under the list's headings " Nume pachet "
//     and " Data pachet " (a heading row, not an entry), standing on the
//     current name when it is listed. The
//     chosen name (padded to 4), or the current name when none is chosen
//     or the directory holds no package.
//   HLP_GRSD1(top, left, bottom, lEnter): the group pick list (HLP_GRSD)
//     with "grsd" opened for it and closed after it; whether a group was
//     chosen.
#pragma once

#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace utility {

std::string PACKHELP(const std::string& dir, const std::string& current);
bool HLP_GRSD1(const xb::Value& top, const xb::Value& left, const xb::Value& bottom, const xb::Value& enter);

void register_package_help_functions(xb::Registry& r);

}  // namespace utility
