// The rules of the window-type catalog (TFL) editor, as pure functions:
// the checks of its entry form (each gives the message, "" when accepted),
// the computed field count and width of a definition, and how the catalog
// window shows them.
//
//   VAL_NR          the number of a definition of a kind: the numbers its
//                   kind admits ("Valori admise: ..."), then the key taken
//                   (the trimmed TIP + " / " + number + " - existent !")
//   TFL_VERO        the letters of TIPF for an operation ('1') or a record
//                   screen ('3'): each of the kind's set, none but the
//                   blank twice (any case), F/A and D/N exclusive
//   list_kind_message, export_kind_message, density_message,
//   screen_columns_message   the TIPL/OPER2 checks of lists, exports and
//                   record screens
//   TFL_REFR        NCOL and LAT of one definition from the open fields of
//                   its file (kinds not counted keep theirs)
//   TFL_AFNCOL, TFL_AFLAT   "   -" for 0, else right-aligned in 4; then
//                   " ?" past the kind's limit, two blanks otherwise
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::string VAL_NR(char kind, std::string_view number, std::string_view tip, bool exists);

std::string TFL_VERO(char kind, std::string_view letters);

// `tdoc_mode`: the program's document lists (D) are offered.
std::string list_kind_message(std::string_view name, char list_kind, bool tdoc_mode = false);
std::string export_kind_message(std::string_view name, char export_kind);
std::string density_message(char density);
std::string screen_columns_message(char columns);

// One open field of the file, as TFL_REFR reads it from CMPS.
struct CountedField {
  char type = 'C';
  int width = 0;                    // LGE
  std::string window_title;         // TF
  std::string window_marks;         // FF
  std::string screen_marks;         // FG
  std::string list_marks;           // LL
  std::vector<std::string> list_titles;  // TL1-TL4
};

struct DefinitionCounts {
  int ncol = 0;
  int lat = 0;
};

// `kind` ORD, `number` NR, `list_kind` TIPL; `now` what the row holds.
DefinitionCounts TFL_REFR(char kind, std::string_view number, char list_kind, const std::vector<CountedField>& fields,
                          DefinitionCounts now);

std::string TFL_AFNCOL(char kind, int count);
std::string TFL_AFLAT(char kind, int width);

}  // namespace engine
