// Filling an export file from its sources (the first stage of OPEXPORT):
// the export file is emptied and gets one record per selected record of
// each source its definitions name (TFL kind "7", number "0" + the second
// character of the export code, in key order). The export file's formulas
// compute each record; ids of the source read the source's current record
// (the no-search code names the source meanwhile).
//
// The export file must be open exclusively, else "Fisier export <code>
// inaccesibil !" and nothing is emptied. A source that cannot be opened is
// passed over. A condition is evaluated once in the source: a logical value
// joins the filter (it is not translated: it is written with the source's
// column names or with variables); any other value is a key, and the source
// records whose order key begins with it are taken. A definition of kind
// "C" is a column export (column_export.h). A BREAK with 1 in an export
// record's formulas skips that record, with 2 it aborts the fill (the
// records written before stay). The export's variables are reset
// afterwards (FISSURSA two blanks, CODCIMP and DENUMIRECIMP "").
#pragma once

#include <string>

#include "xbase/value.h"

namespace engine {

// X_EXPORT: false when the fill was abandoned (its message shown).
bool fill_export_file(const std::string& export_code, const xb::Value& condition);

}  // namespace engine
