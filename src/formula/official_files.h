// Filling the two data files of the official balance-sheet program from the
// current group's statement values (OP_EXPDGFPJ):
//
//   UNITATE.DBF  the company's identification (CAEN, CODI, DENI, address,
//                TELF, REGCOMF, ADMINF, INTOCMITF)
//   DATE.DBF     CAEN, CODI, then one numeric field per reported cell
//
// both in the directory of the catalog entry "bfin", opened exclusive under
// the aliases "bfinU" and "bfinD" while they are filled.
//
// The group is the current record of "grsd" when that table is open, else
// GRUPACURENTA. In order: the group must be initialised ("Grupa nu este
// initializata !"); the company's fiscal code must hold a digit ("Cod
// fiscal absent sau eronat !"); "bfin" must be catalogued ("bfin -Nedefinit
// in Catalogul fisierelor"); both files must be there ("UNITATE.DBF sau
// DATE.DBF absent in: " + directory), be writable ("Fisier DGFPJ protejat
// la scriere: " + file name), open without damage to their headers and
// records ("Fisier DGFPJ eronat: " + file name, never a stop of the
// program) and have a CODI field ("Fisier DGFPJ eronat: " + file name).
// The group's statements must hold extracted values ("Grupa " + group +
// " nu este extrasa !"), and every cell's number must fit its field
// ("Valori prea mari, nimic completat: " + the fields' names): the cells
// are worked out before anything is written, so a refusal writes nothing.
// Nothing is changed, and nothing stays open, before all of that holds.
//
// When both files hold a record of this company (CODI equal to the fiscal
// code's number), the identification stays and that DATE record is filled.
// Otherwise, when either file holds any record, "Suprascrieti ?" is asked,
// naming CODI - DENI of UNITATE's first record (DATE's, without a name,
// when UNITATE is empty); " Abandon " or Esc leaves both untouched. Then both
// are emptied and get one record each with the identification, and the new
// DATE record is filled.
//
// Cell fields: from the first field named "F??_..." to the last field, the
// N fields named "F" + s (2) + "_" + r (3) + c (1-9) take column c of row r
// of statement group + s (row r without its first character when r begins
// with "0" and the statement has no row r): the cell's number rounded to the
// field's decimals, 0 when there is no values record (or its text is
// empty). A text that is not a number leaves the field as it was;
// afterwards one warning names such fields:
// "Campuri nemodificate (valoare nenumerica sau prea mare): " + the names.
//
// Identification: texts as the company record holds them, cut to the field
// width; CAEN and TELF the digits of the company field and CODI the fiscal
// code read from its first digit, as a number in an N field and as digits
// in a C field. A field a file lacks is skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xbase/registry.h"
#include "xbase/table/dbf_format.h"

namespace formula {

// A cell field's place: statement suffix, row, column.
struct CellField {
  std::string suffix;  // 2 characters
  std::string row;     // 3 characters
  int column = 0;      // 1..9
  friend bool operator==(const CellField&, const CellField&) = default;
};
std::optional<CellField> cell_field(const xb::dbf::Field& field);
// Whether a field name opens the range of cell fields ("F??_...").
bool opens_cell_range(std::string_view name);

// Every ASCII digit of the text, in order.
std::string digits_of(std::string_view text);
// The digits from the first digit on, up to the next character that is no
// digit ("RO 123-4" gives "123"); "" when there is none.
std::string leading_number(std::string_view text);

// Whether a number, rounded to the field's decimals, fits an N field.
bool fits_field(const xb::dbf::Field& field, double value);

bool OP_EXPDGFPJ();

void register_official_files_functions(xb::Registry& r);

}  // namespace formula
