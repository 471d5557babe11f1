// A directory listing kept in a table (H_DIRDBF), for screens that browse
// the files of a directory: MNAME C12, MDATE D, MTIME C8 "hh:mm:ss", MSIZE
// N12, MATTR C3.
#pragma once

#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

// Step 1 creates the table `file` and opens it exclusively in the current
// work area (false when it cannot). Step 2 empties it (unless `keep`),
// lists `file` as a mask with `attributes`, sorts (`sort` true: newest
// first; false: by name with aligned extensions; NIL: as listed), appends
// every entry `filter` accepts (it receives {name, size, date, time,
// attributes}) and goes to the top. Step 3 closes the work area and erases
// the table `file`. Returns true, or false for a step 1 that failed.
bool H_DIRDBF(int step, const std::string& file, bool keep = false, const xb::Value& sort = {},
              const std::string& attributes = {}, const xb::Value& filter = {});

void register_dir_dbf_functions(xb::Registry& r);

}  // namespace services
