// What the formula editor and the field catalog's listings read from the
// open catalogs "cmpf" (and "cmps" for the labels), each leaving the
// catalogs' records and orders as they were:
//
//   CMPE_GETTITLE  the titles of export E's 15 columns ("" where none):
//                  walking CMPF from the first row whose COMP begins with
//                  E (the export file's own fields), for each field the
//                  first of its rows in key order that is a calculation
//                  formula for the current engine file (FEXP "  ", TIPF
//                  beginning with its code) or any formula for any value
//                  (TIPF beginning with "~") is scanned for CIMP(n); each
//                  n of 1-15 without a title yet takes the field's title
//                  (formula_texts.h); the field's other rows are passed
//   CMPF_PRINT     the field's calculation formulas in the full
//                  description (full_formula_text), one after the other
//   CMPF_FPRINT    those with a formula in the formula list
//                  (formula_list_text)
//   CMPF_EPRINT    the lines of the current CMPF row (an export formula)
//                  for the export list, into `text`; gives the row's TIPF.
//                  A malformed stored text gives its error in place of the
//                  lines.
//   reset_current_descriptors  the current engine file's field
//                  descriptions are loaded again on their next use
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/formula_texts.h"

namespace engine {

ExportTitles CMPE_GETTITLE(std::string_view export_code, bool long_form);
std::string CMPF_PRINT(std::string_view id);
std::string CMPF_FPRINT(std::string_view id);
std::string CMPF_EPRINT(const ExportTitles& titles, std::string& text);

void reset_current_descriptors();

}  // namespace engine
