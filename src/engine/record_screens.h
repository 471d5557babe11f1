// The record operations of the current engine file over its record
// screens (TFL kind "3"), each inside the OP_SAL context of the file:
//   view_record   SAL_VIEW: the screen of the current record; PgDn/PgUp walk
//                 the file's browse (X_WFILE) through the records its row
//                 filter lets through;
//   edit_record   SAL_EDIT: mode 2 goes on to the next record after a save;
//   add_records   SAL_ADD: mode 2 adds until the user stops, the fields
//                 the screen marks "C" carried from the record added before;
//                 FILC/FILV preset their field; the area's filter is lifted
//                 meanwhile and put back;
//   delete_record SAL_DELETE: after "Stergeti ? [D/N] : ".
// A screen row that does not exist stops the program ("fereastra de
// articol nedefinita: " + nr). The screen's check formula (OPER1) is run
// with X_SUBOPER "<" before the write and ">" after it; with a check
// formula the save runs in the journal transaction "JUR_" + the
// application code, so a refusal after the write puts the record back as
// it was. Every save follows services/update_counter.h: the record (an add:
// the file) locked, then the tables of slot 6, then the event log; the
// counter compared; "Modificari de alt utilizator. ... ABANDONATA !" when
// another station changed the record meanwhile. X_MESERR, when a formula
// set it, is shown at the end. "TIPF" "#" saves without "Salvati ? [D/N] : ".
#pragma once

#include <string>

namespace engine {

bool view_record(const std::string& nr, const std::string& title = {});
bool edit_record(int mode, const std::string& nr, const std::string& title = {});
bool add_records(int mode, const std::string& nr, const std::string& title = {});
bool delete_record(const std::string& nr, const std::string& title = {});

}  // namespace engine
