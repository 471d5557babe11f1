// The structures of the framework's own tables, as this system makes them
// (the demo data directory, test fixtures). The program reads these tables
// by field name, so a table made elsewhere with other widths or more fields
// works as well; these are the widths chosen here where the field list does
// not fix them.
#pragma once

#include <vector>

#include "xbase/table/dbf_format.h"

namespace services::layouts {

using Fields = std::vector<xb::dbf::Field>;

// FILES.DBF, the file catalog (and a local catalog).
Fields files();
// apl, the applications: CODE is one character wide, so "B" never matches
// a longer code by its first letter.
Fields apl();
// comp, the companies: the program owner, then the company of the data.
// COD_CAEN, TELEFON and COD_REGCOM come last; a table without them still
// works (X_SOCDATA answers "" for a field it lacks).
Fields comp();
// stat, the state record, with its memo of sub-memos (DESCR).
Fields stat();
// hlog, the event log.
Fields hlog();
// gcmd, the general commands.
Fields gcmd();
// lst, the catalog of lists printed to disk.
Fields lst();
// The colour table: a palette name, twelve colours, ACTIVE, and GROUP (read
// by the utility edition).
Fields colors();

}  // namespace services::layouts
