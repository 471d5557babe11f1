// Registration of the statement tables' routines for stored expressions:
//   VF_SITB, VF_GRSD, VF_GRSI, VF_DRDB, VF_RNDB, VF_CORB(key, @name, @counter)
//   SR_TDRDB(statement, row), DRDB_FLDNAME(n), DRDB_TITLU(),
//   READ_DRDBSTR(statement), CORB_CSPLIT(text, @left, @operator, @right)
//   HLP_SITB, HLP_GRSD, HLP_CORB(top, left, bottom, enter),
//   HLP_DRDB(top, left, bottom, enter, statement)
// Each program's main() calls it once on the process registry.
#pragma once

#include "xbase/registry.h"

namespace statements {

void register_statement_table_functions(xb::Registry& r);

}  // namespace statements
