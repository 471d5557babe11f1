// A directory listing kept in a table (H_DIRDBF), for screens that browse
// the files of a directory: MNAME C12, MDATE D, MTIME C8 "hh:mm:ss", MSIZE
// N12, MATTR C3.
#pragma once

#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

// Step 1 creates the table `file` and opens it exclusively in a free work
// area (the current one when free), which it selects (false when it
// cannot). Steps 2 and 3 act on that area whatever is current; step 2
// without an open listing answers false. Step 2 empties it (unless `keep`),
// lists `file` as a mask with `attributes`, sorts (`sort` true: newest
// first; false: by name with aligned extensions; NIL: as listed), appends
// every entry `filter` accepts (it receives {name, size, date, time,
// attributes}) and goes to the top. Step 3 closes the listing's area and
// erases the table `file`.
bool H_DIRDBF(int step, const std::string& file, bool keep = false, const xb::Value& sort = {},
              const std::string& attributes = {}, const xb::Value& filter = {});

void register_dir_dbf_functions(xb::Registry& r);

}  // namespace services
