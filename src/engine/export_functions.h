// The export routines for stored formulas: OPEXPORTSEL and OPEXPORT (an
// operation of an export file calls them), CIMP and X_NOSEARCH.
//
// OPEXPORTSEL(code, condition, list, format, file, fields): centralises the
// export file by the list when one is given, then writes the external file
// when a format is given; always true, the caller's work area reselected on
// its first record. Filling the export file from its sources (a code given)
// is not built yet: the call stops with a message saying so, so nothing is
// reported done that was not.
// X_NOSEARCH(code, new): with a second argument sets the code of the file
// being exported (IMPI reads its current record instead of seeking);
// without one, whether `code` is that file.
#pragma once

#include <string>

#include "xbase/registry.h"

namespace engine {

// The no-search file code ("" outside an export).
const std::string& no_search_code();

void register_export_functions(xb::Registry& r);

}  // namespace engine
