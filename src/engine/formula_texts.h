// The texts of the formula catalog (CMPF) that need no table: what the
// formula editor checks and rewrites, the export columns' titles, and the
// lines the field catalog's listings print for a field's formulas.
//
//   export_operand_message   an export formula (one operand): empty, or it
//                            compiles and holds neither "}{" nor "};{"
//                            (either would split it on reading back);
//                            else "Eroare de sintaxa !"
//   condition_after_change   a first formula's TIPF once its field's
//                            condition field changed: its trimmed text
//                            padded (or cut) with "~" to the new condition
//                            field's width, or thirty "~" when the field
//                            has no condition field any more (width 0)
//   only_tildes              a condition value meaning "any value": only
//                            "~" over the whole given width
//   referred_columns         the export columns a formula refers to with
//                            CIMP(n): upper-cased, blanks removed, each
//                            "CIMP(" at the start or after a character
//                            other than A-Z, 0-9, "_" gives the number
//                            after it; the scan stops at the first that
//                            does not qualify or whose number is 0
//   export_title             a column's title: the field's trimmed label,
//                            in the long form + " " + type + "," + width
//                            in 3 + ("," + decimals in 1 for N, else " ")
//   shown_export_columns     15, lowered while the last column has no
//                            title and both its formulas are empty
//   full_formula_text        one calculation formula in the full
//                            description: "     CAL: " + TIPF trimmed +
//                            " =" padded to 60, a blank, then characters
//                            1-50 and 51-100 (each when not empty) after
//                            10 blanks and followed by a blank
//   formula_list_text        one calculation formula in the formula list
//                            (FCALC not empty): TIPF + " = " + characters
//                            1-72 + " ", then, when longer, 33 blanks + the
//                            rest, that line padded (cut) to 106
//   export_formula_lines     one export formula's lines for the export
//                            list: up to the last column with a formula in
//                            either list, for each column with one: the
//                            title padded to 20 + " " (21 blanks on later
//                            lines), then the next piece (H_STRLINE) of up
//                            to 36 characters of each list's formula,
//                            padded to 36 and followed by a blank
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/export_formula_text.h"

namespace engine {

// The titles of an export's 15 columns ("" where none).
using ExportTitles = std::array<std::string, kExportOperands>;

std::string export_operand_message(std::string_view operand, const std::function<bool(const std::string&)>& compiles);

std::string condition_after_change(std::string_view tipf, int new_width);
bool only_tildes(std::string_view value, std::size_t width);

std::vector<int> referred_columns(std::string_view formula);

struct TitledField {
  std::string label;  // TG
  char type = 'C';
  int width = 0;
  int decimals = 0;
};
std::string export_title(const TitledField& field, bool long_form);

int shown_export_columns(const ExportTitles& titles, const ExportOperands& first,
                         const ExportOperands& second);

std::string full_formula_text(std::string_view tipf, std::string_view fcalc);
std::string formula_list_text(std::string_view tipf, std::string_view fcalc);
std::string export_formula_lines(const ExportTitles& titles, const ExportOperands& first,
                                 const ExportOperands& second);

}  // namespace engine
