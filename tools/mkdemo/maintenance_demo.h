// The demo application's maintenance code: "M" in the application record's
// options, so that `varmolt demo M` opens the engine catalogs (fields,
// formulas, operations/windows/lists) for writing. Without the second
// argument "M" the same catalogs stay read-only.
#pragma once

#include <string>

namespace mkdemo {

void add_maintenance_code(const std::string& dir);

}  // namespace mkdemo
