// Procedures of stored formulas over the current engine file's table:
//   FIS_REORG, FIS_ZSTERGERE  pack / zap: the table is reopened exclusively
//                 (else the stop "Fisierul <plural> nu poate fi deschis !"),
//                 then reopened with the access it had, its filter and order
//                 put back;
//   XOP_GOTOP, XOP_EOF, XOP_SKIP  walk the records of the operation filter
//                 (every record without one), in the table's current order;
//   XINDEXKEY     the key text over some fields (index_key.h);
//   SCH_NUMEPER   NUMEPERIOADA := the name and the information line shown
//                 again (X_INFGEN, when the host has it);
//   SAL_VFCODE    a code look-up whose found record must pass a check text;
//   SAL_CHDUBLA   whether another record has the same key in an order.
#pragma once

#include "xbase/registry.h"

namespace engine {

// FIS_REORG (pack) or FIS_ZSTERGERE (zap) of the current engine file.
bool rebuild_current_file(bool zap);
// SAL_CHDUBLA: `adding` decides whether the record found may be the
// current one. The area's record and order and the selected area come back.
bool duplicate_key(const xb::Value& key, int order, const std::string& alias, bool adding);

void register_maintenance_functions(xb::Registry& r);

}  // namespace engine
