// The print objects of the statement screens' lists, printed through the
// list driver X_LIST and its report generator: the statements (SITB), the
// groups of statements (GRSD) and the row descriptions (DRDB), each over
// the records its browse shows.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "print/print_object.h"

namespace statements::screens {

// Boxed column headings, code page 852 single lines: for each caption and
// its width, three caption lines (the top rule, the caption between
// vertical lines, the bottom rule). Every column begins with its left
// vertical line; the last one also carries the right one, so a column is
// width + 1 wide (the last width + 2) and its data, printed after one
// blank, stands under the caption.
std::vector<std::vector<std::string>> boxed_captions(const std::vector<std::pair<std::string, int>>& columns);

// The "Coloane" and "T" texts of a row description (lines separated by
// CR LF). Each non-empty column: one blank, its two-digit number, two
// blanks and its text (a title row's heading, a data row's formula) in
// pieces of 70, each padded to 71, the pieces after the first preceded by
// five blanks; a title row's column then has a line of five blanks, the
// type, a blank, the width in 3, "." and the decimals for type "N",
// "  Perioada coloanei: " and the period, padded to 76. "T" holds, for a
// data row, each listed column's result-type letter followed by a blank,
// on the line where that column begins.
struct RowColumnsText {
  std::string columns;
  std::string types;
};
RowColumnsText row_columns_text(const std::array<std::string, 15>& cells, bool title_row, const std::string& tr);

// The heading of a statement's section: "SITUATIA: " + code + " --> " +
// the name padded to 79 + the unit name and the factor ("," between, each
// trimmed) right-aligned in 50; " (continuare)" on the following pages.
std::string rows_section_heading(const std::string& code, const std::string& name, const std::string& unit,
                                 const std::string& factor, bool first);

// Boxed "Sit.", "Denumire" (60), "UM" (15), "Factor de conversie" (30),
// "Operatii" (10), closed by " TOTAL SITUATII: " and the number listed.
print::PrintObject statements_list();
// Boxed "Cod", "Denumire" (50), "Perioadele coloanelor" (the period
// names, each followed by two blanks, wrapped).
print::PrintObject groups_list();
// One section per statement on a new page; "Rind", " Atr.XML  ",
// "Titlu rind" (wrapped at 50), "Tip", "Coloane" and "T".
print::PrintObject rows_list();

}  // namespace statements::screens
