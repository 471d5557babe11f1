// Records as hashes: {field name: value}, in the table's field order.
#pragma once

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

// H_GETREC: the current record of the current work area; NIL when no table
// is open there or it has no records.
xb::Value H_GETREC();
// H_PUTREC: appends a record (H_ADDREC, left locked) and puts every value
// whose key names a field; other keys are ignored. False when no table is
// open, the value is not a hash or is empty, or the append fails.
bool H_PUTREC(const xb::Value& record);
// H_CLONEREC: appends a copy of the current record.
bool H_CLONEREC();

void register_record_hash_functions(xb::Registry& r);

}  // namespace services
