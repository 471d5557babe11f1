// The listing of the window-type catalog (TFL_PRINT): the definitions of
// the current engine file with a name, through the list driver with the
// catalog browse's filters and selection line, left margins 10, titled
// "Tipuri de ferestre/liste - " + the plural name, grouped by kind name
// (" TIP:" + TIP). Columns "Nr" (" " + number), the name followed by its
// characteristics (one per line of 31) and the expressions (one per line
// of 113).
//
// definition_characteristics (CARACTERISTICI), per TIP:
//   "FISIER  "  "Nr. cimpuri: " + NCOL in 4, "Latime:      " + LAT in 4;
//   "ARTICOL "  "Se utilizeaza in adaugare" when TIPF holds "A" or "a",
//               else "Nu se utilizeaza in adaugare"; "Coloane:     mixte"
//               for TIPL "m"; the two count lines;
//   "LISTA   "  "Lista", "Centralizator", "Extras", "Document" or "?" by
//               TIPL; for E "Nr.extras pe orizontala:" + NFLUT in 3; the
//               density "Densitatea: " + it + " LPI" when OPER2 begins with
//               a character; "Grupa<n>:  " + field + " Salt de pg: " +
//               "Da"/"Nu" for each group; the count line; but for E the
//               width line;
//   "EXPORT  "  "Tip export: " + "Cimp" (C), "Articol" (A), else nothing;
//   others      none.
// definition_expressions (FRM_FLT): lines of a 12-character label, the
// text in 100 and a blank. Initial operations and operations: the formula
// lines up to the last one not empty ("     -FIS1: ", "     -ART:  ", 12
// blanks for OPER3-OPER5, "     -FIS2: "; the first shown has "FORM."
// for its first five blanks), an operation's explanation lines before them
// ("EXPL:       " then 12 blanks, each text padded with 50 blanks, up to
// the last one not empty); windows and screens "FILT.-CIMP: " + (FILC +
// " =") and "     -VAL:  " + FILV; lists and exports the same and " " +
// "FILT.-EXPR: " + FILT.
#pragma once

#include <string>
#include <vector>

namespace engine {

// One definition as its listing reads it.
struct ListedDefinition {
  std::string tip, tipf, tipl, filc, filv, filt, oper2;
  std::string expl[4];
  std::string oper[6];
  std::string gr[3];
  bool ff[3] = {false, false, false};
  int nflut = 0, ncol = 0, lat = 0;
};

std::vector<std::string> definition_characteristics(const ListedDefinition& d);
std::vector<std::string> definition_expressions(const ListedDefinition& d);

bool TFL_PRINT();

}  // namespace engine
