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

#include "xbase/value.h"

namespace shell {

xb::Value X_FIRSTSCREEN();
void X_INFGEN();
bool X_GETINFO();
bool XNOTITE();
xb::Value X_ESC();

}  // namespace shell
