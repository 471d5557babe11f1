// The export routines for stored formulas: OPEXPORTSEL and OPEXPORT (an
// operation of an export file calls them), CIMP and X_NOSEARCH.
//
// OPEXPORTSEL(code, condition, list, format, file, fields): fills the export
// file from its sources when a code is given (record exports; column
// exports are not built yet and abandon the fill with a message), then
// centralises it by the list when one is given, then writes the external
// file when a format is given; always true, the caller's work area
// reselected on its first record.
// X_NOSEARCH(code, new): with a second argument sets the code of the file
// being exported (IMPI reads its current record instead of seeking);
// without one, whether `code` is that file.
#pragma once

#include <string>

#include "xbase/registry.h"

namespace engine {

// The no-search file code ("" outside an export).
const std::string& no_search_code();
void set_no_search_code(const std::string& code);

void register_export_functions(xb::Registry& r);

}  // namespace engine
