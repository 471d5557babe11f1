// The list catalog writer: every disk list (destination "D") is a row of
// the catalog table `lst`, kept current by INLIST when the list is opened
// and when it is closed.
//
// Row: APPL_CODE (H_APPLCODE), LISTCODE, LISTNAME, LDATE, LTIME from the
// print object's slots 2-5, PG_WIDTH = max(left odd + right odd, left even
// + right even) + width, PG_LEN the page length, PG_NB the page counter,
// LPRT, LPAP the printer and paper types, LSEQ the length of the
// initialisation sequence, NB_UPD the update counter (0-999, wrapping).
//
// A row that exists is locked and rewritten with its counter raised; one
// that cannot be locked is left as it is. A new row is appended; when
// another workstation wrote a row of the same code meanwhile, the appended
// row is deleted rather than left empty. When two workstations both found
// the code missing and both wrote a row, the row with the lowest record
// number is kept and the other deleted (by whichever station looks last),
// so the catalog holds one row per code. A missing or unopenable table
// makes INLIST do nothing. The caller's work area stays current.
#pragma once

#include <string>

#include "print/print_object.h"
#include "xbase/registry.h"

namespace print {

void INLIST(const PrintObject& o);

// VF_LST3 on the current work area (the open `lst`): true when a row of
// that code, not deleted, exists (the table stands on it; `found` and
// `counter` get its LISTCODE and NB_UPD); else the table stays where it
// was, with blanks and 0. A seek hit on another code or a deleted row
// means a damaged index and ends the program.
bool VF_LST3(const std::string& code, std::string& found, int& counter);

void register_inlist_functions(xb::Registry& r);

}  // namespace print
