// The demo notes' calculations, lists, operations and exports, added on top
// of the engine demo (add_engine_demo calls it):
//   fields J_ (row type), J_05 "Ore", J_06 "Cost" (by the note's type: "SAR"
//   50 per hour, others 0), J_Z1 (a message for a task without hours);
//   lists 01 "Lista notite" (columns, grouped by type, totals), 02 (summary),
//   03 (cards two across), 04 (the general command J_L04);
//   operations 02 "Recalculare" (every note), 03 totals per type by list 01,
//   04-08 exports of list 01 as DEL, TXT, DBF, XLSXML, XLS to EXPORT/NOTITE,
//   09 the recalculation of one note;
//   the catalog row j_x (EXPORT/NOTITE) and the EXPORT_DEL parameters (";").
// The notes' table gets the new columns through the table rewrite service.
#pragma once

#include <string>

namespace mkdemo {

void add_engine_ops_demo(const std::string& dir);

}  // namespace mkdemo
