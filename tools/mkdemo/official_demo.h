// The demo's official balance-sheet part, added to a built demo directory:
//
//   - the company record's activity code, telephone and trade-register code
//     (COD_CAEN, TELEFON, COD_REGCOM);
//   - group "B" ("Bilant DGFPJ") initialised on group A's two periods, with
//     statements B10 and B20 built like A001 and A002 (three-digit row
//     codes, two columns);
//   - the catalog entry "bfin" naming the directory BILANT, which holds
//     UNITATE.DBF (the identification fields) and DATE.DBF (CAEN, CODI and
//     an N 15.2 field "F" + statement suffix + "_" + row + column for every
//     data row and column of B10 and B20), both empty, as the official
//     program leaves them before a company is entered;
//   - the general command "EBILAN" ("Completare bilant DGFPJ") running
//     OP_EXPDGFPJ(), offered by the groups' " Operatii ".
//
// Runs in the current runtime; no table is left open. Failures throw
// std::runtime_error.
#pragma once

#include <string>
#include <vector>

#include "xbase/table/dbf_format.h"

namespace mkdemo {

inline constexpr const char* kOfficialGroup = "B";
inline constexpr const char* kOfficialDir = "BILANT";

// The fields of the empty official files for the demo statements.
std::vector<xb::dbf::Field> official_unit_fields();
std::vector<xb::dbf::Field> official_data_fields();

void add_official_demo(const std::string& dir);

}  // namespace mkdemo
