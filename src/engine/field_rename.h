// The rename of a field id ("Cod cimp", CMPS_CHNGFLDN) and the index-key
// test it shares with the delete (CMPS_ISIKEY).
//
// CMPS_ISIKEY(code, id): the field's column ("S" + id) occurs as a whole
// token in one of the keys of the file's data table's indexes.
//
// rename_field(old, new): with the catalogs "cmps", "cmpf" and "tfl" open,
// takes their file locks and the event log's ("Modificare cod cimp (old -->
// new)" logged), rewrites the data table first (the old column carried into
// the new one at its place, CMPS_SALSTR) and only then sets the row's COMP
// and rewrites every use of the old id in the three catalogs
// (field_references.h). When the uses cannot all be rewritten (a text that
// would no longer fit) the table and the row are put back. Every engine
// file's descriptor list is reset. "" done, else the message shown to the
// user; nothing changed then.
//
// field_rename(): the screen over the catalog's current row: a reserved
// field ("Cimp rezervat. Codul nu poate fi modificat !") and an index-key
// column ("Cimp referit din expresiile cheilor de index !") are refused;
// else the window "MODIFICARE COD CIMP" asks the new id (an existing one:
// "Cod componenta existent !") and "Modificati ? [D/N] : ". True.
#pragma once

#include <string>
#include <string_view>

namespace engine {

bool CMPS_ISIKEY(std::string_view code, std::string_view id);
std::string rename_field(std::string_view old_id, std::string_view new_id);
bool field_rename();

}  // namespace engine
