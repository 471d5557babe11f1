// The record screen of one field of the current engine file's catalog
// (CMPS_GETS) and the operations that run it: view, edit, marks-only edit,
// add, copy, delete, open/close. The "cmps" catalog must be open (with
// "cmpf", "tfl" and "dict"), current record the field (not for an add).
//
// The form covers rows 1-16 of the full width, titled "     <OP> CIMP / "
// + the plural name centred in 68, followed by "[Deschis]"/"[Inchis]".
// Each field's check shows its message and keeps the cursor (the checks of
// field_validators.h). A save (Enter on the last field, Ctrl W, Tab, Shift
// Tab) goes through field_save.h: the data table follows first (when width
// or decimals of a non-memo field changed, or a field is added), the row
// after; an add then goes on as an edit of the new field.
// The reference fields: CMPS_LRN ("D" rubric, "N" reference file, blank
// none) and CMPS_RN (the rubric or the alias) stand for RUBR and FISN.
//
// With an export code ("E1" ... "EJ") the form covers rows 1-7: the id,
// the name and the shape, with the condition field of that export (its
// E?COND column) in row 2; an edit types only the name and that condition.
// X_FISEXP holds the export code ("  " without one) while the form runs.
//
// Delete: a field with formulas or a reserved field is refused with its
// message; else "Stergeti ? [D,N] : ", an index-key column and a use found
// by CMPS_REFERIT are refused, then the row goes with its column.
// Open/close: a closed field's column is blanked first (the table taken
// exclusively); DESCH flips only when that succeeded. The counter stays.
// Each answers true (the catalog window goes on).
#pragma once

#include <functional>
#include <string>

namespace engine {

enum class FieldOperation { View, Edit, Marks, Add, Copy };

// `added` runs once an add (or copy) was saved, the catalog on the new row.
bool field_screen(FieldOperation op, const std::function<void()>& added = {}, const std::string& export_code = {});
bool field_delete();
bool field_open_close();

}  // namespace engine
