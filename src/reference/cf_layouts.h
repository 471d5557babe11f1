// The reference tables this system makes: the dictionary of terms (DICT),
// the constants and functions (CF) and the intervals of the functions
// (FUNI), with their files, index keys and the names users see. The program
// reads them by field name, so a table made elsewhere with other widths
// works as well (DEN's width, DICT's optional DEN2, the numeric widths of CF
// and FUNI come from the stored structure); the widths here are the ones
// this system chooses.
//
// Order 1 is the only order of each table:
//   dict  RUB + TERM
//   cf    COD
//   funi  COD + STR(ARGI, 15, 2)
#pragma once

#include <string_view>

#include "statement_tables/layouts.h"

namespace reference {

using Table = statements::StatementTable;
using Fields = statements::Fields;

inline constexpr int kRubricWidth = 12;    // DICT RUB
inline constexpr int kTermWidth = 30;      // DICT TERM, the longest a rubric's LUNG may be
inline constexpr int kCfCodeWidth = 12;    // CF COD, FUNI COD
inline constexpr int kCfValcodWidth = 15;  // CF VALCOD
inline constexpr int kCfDenWidth = 60;     // DICT DEN (and DEN2) as made here

Fields dict_fields();            // RUB, TERM, LUNG, UPPER, TIP, DEN, ORD, REZ, NB_UPD
Fields dict_fields_with_den2();  // the same with DEN2 after DEN
Fields cf_fields();              // COD, DENUMIRE, TLEG, RARG, RVAL, TIP, VALOARE N15.2, VALCOD, NB_UPD
Fields funi_fields();            // COD, ARGI, ARGS, CFIX N15.2, CPRO N6.2, NB_UPD

const Table& dict_table();
const Table& dict_table_with_den2();  // the same file, with DEN2
const Table& cf_table();
const Table& funi_table();

}  // namespace reference
