// The shell's screens around the main menu:
//   X_FIRSTSCREEN  the first screen: "w/n", cleared, cursor at 0,0; gives
//                  the saved image of the whole screen;
//   X_INFGEN       the information line on row 0: program name and database
//                  version on the left, the company (and " / " + the period
//                  of the group being worked in) on the right, in colour
//                  slot 3 of the palette current at its first call;
//   X_GETINFO      F7: the "INFORMATII" window (not twice at once);
//   XNOTITE        Ctrl F1: the notes (not twice at once): the text file
//                  VARMOLT.NOT beside the application table, edited when the
//                  run and that table may be written, else viewed; or the
//                  engine's notes file when the catalog has one;
//   X_ESC          the Esc of the main menu: " Sfirsit program ? " Da / Nu;
//                  false for Da, NIL otherwise.
#pragma once

#include <initializer_list>
#include <string>

#include "xbase/value.h"

namespace shell {

// A figure of the information window: `amount` in the first of `units`,
// 7 characters wide, a blank and the unit; a figure too wide for 7 goes to
// the next unit (each `step` times the one before), never wider.
std::string figure_in_units(double amount, std::initializer_list<const char*> units, double step);

xb::Value X_FIRSTSCREEN();
void X_INFGEN();
bool X_GETINFO();
bool XNOTITE();
xb::Value X_ESC();

}  // namespace shell
