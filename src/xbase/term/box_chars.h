// Box drawing in a text: the table of box characters (code page 437 bytes)
// by the lines they join, and the line drawing of the memo editor.
//
// A code is four letters for the lines going up, left, down and right from
// the character's middle: " " none, "S" single, "D" double. SCHAR looks a
// code up (a blank when it is not in the table) and a character up
// backwards (the code of its first row, "    " when it is no box
// character). The table has 48 rows; a line alone ("  S ", "   S", ...)
// gives the straight line of its direction.
//
// draw_move: in a drawing mode ("S" or "D"), an arrow key moves the cursor
// and puts at the position it left the box character whose code is read
// from the neighbours of that position in the text (the letter of each
// neighbour's code that faces the position; a position past a line's end or
// beyond the text is a blank), with the mode's letter in the direction of
// travel. The text is overwritten and padded with blanks where the cursor
// goes past a line's end or onto a shorter line; moving off the text's top
// or left does nothing (false).
#pragma once

#include <string>
#include <string_view>

#include "xbase/term/text_buffer.h"

namespace xb {

char schar(std::string_view code);
std::string schar_code(char c);

// The character for the position (row, col) with `mode` toward `arrow`.
char draw_char(const TextBuffer& b, int row, int col, int arrow, char mode);

bool draw_move(TextBuffer& b, int arrow, char mode);

}  // namespace xb
