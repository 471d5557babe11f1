// The F1 helps of the row-description form: each opens its list, and the
// line chosen with Enter is typed into the field through the keyboard
// buffer (as a rule after Ctrl Y, which empties the field). Lines without a
// code (headings, separators) type nothing. Esc types nothing.
//
//   operators_help      "Operatori": the account operators, opened on the
//                       operator whose letters surround the cursor
//   result_type_help    "Tip rezultat": ' ', '!' and, on a derived column, 'M'
//   attributes_help     "Atribute text": B I U 1 2 3 4, typed at the cursor
//   column_type_help    "Tip coloana": C N T D
//   periods_help        "Perioadele coloanelor": the group's period names
//   value_result_type_help  "Tip rezultat" of a values cell (' ', '!', '?',
//                       'M'), typed into the values browse's filter
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace statements::rows {

// The operator code of line `line` (1-based) of the "Operatori" list; empty
// for headings and separators.
std::string operator_code(int line);
// The line of the operator whose letters surround position `pos` (0-based)
// of the text; 1 when none.
int operator_line_at(std::string_view text, int pos);

bool operators_help();
bool result_type_help(bool derived);
bool attributes_help();
bool column_type_help();
bool periods_help(const std::vector<std::string>& periods);
bool value_result_type_help();

}  // namespace statements::rows
