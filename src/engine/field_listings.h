// The field catalog's three listings ("Listare sel."), each printed through
// the list driver (X_LIST) with the catalog browse's filters and selection
// line, after the access test for printing. Their title is "Lista de
// cimpuri / " + the file's plural name + the listing's suffix. The "cmps"
// catalog must be current (with "cmpf" open).
//
//   CMPS_CPRINT  " / descriere completa", left margins 8: per field its id;
//                the name and its facts one per line (type, width,
//                condition, rubric or reference file when set, open or
//                closed); the three mark strings with a ruler; the browse
//                title, the label and the four list titles; the initial
//                and the validation formula in pieces of 50, then the
//                calculation formulas (CMPF_PRINT); a rule of blank-and-dash
//                pairs after each field.
//   CMPS_FPRINT  " / formule de calcul", left margins 0: id, name, and in
//                106 positions the special initial formula (not empty, not
//                the field's own id, not beginning with "0") in pieces of
//                72, "MODIFICABIL MANUAL" when the record-screen marks hold
//                "M" or "C", then the calculation formulas (CMPF_FPRINT).
//   CMPS_EPRINT  " / formule de export: " + the export's name, left margins
//                0: one line per export formula of the fields that have
//                formulas of that export, in catalog order (X_SEARCHCMPF):
//                id, name and the field's export condition column + " ="
//                on a field's first line only, the condition value, then
//                each titled column's two operands (CMPF_EPRINT with the
//                titles of CMPE_GETTITLE); an empty line after each field.
// The formula texts come from the formula catalog's routines, called by
// name; while they are not registered those parts stay empty.
//
// Each builder gives the print object; the CMPS_ routines run it and
// answer true (the catalog window goes on).
#pragma once

#include <string>

#include "print/print_object.h"

namespace engine {

print::PrintObject full_description_listing();
print::PrintObject calculation_formula_listing();
print::PrintObject export_formula_listing(const std::string& export_code, const std::string& export_name);

bool CMPS_CPRINT();
bool CMPS_FPRINT();
bool CMPS_EPRINT(const std::string& export_code, const std::string& export_name);

}  // namespace engine
