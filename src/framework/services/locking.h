// Locks, appends and erasures on shared tables, with the retry discipline
// of netuse.h: each is tried, and while the wait lasts tried again every
// half second with a message on the help row naming the table's file; when
// the wait is used up the user chooses Reluare or Abandon. `wait` NIL means
// 10 seconds (21 tries); 0 or less means one try and no question.
//
// They act on the current work area; with no table open there they raise
// the runtime's "work area not in use" error.
#pragma once

#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

// H_FILLOCK: locks the whole table.
bool H_FILLOCK(const xb::Value& wait = {});
// H_RECLOCK: locks the current record (the area's other record locks go).
bool H_RECLOCK(const xb::Value& wait = {});
// H_ADDREC: appends a blank record, left locked.
bool H_ADDREC(const xb::Value& wait = {});
// H_UNLOCK: releases the area's locks; true.
bool H_UNLOCK();
// H_ZAP: empties the table (which must be open exclusively).
void H_ZAP();
// H_SAFEERASE: erases a file; true once the file no longer exists, also
// when it was never there or another station erased it meanwhile.
bool H_SAFEERASE(const std::string& file, const xb::Value& wait = {});

void register_locking_functions(xb::Registry& r);

}  // namespace services
