// The file window of the current engine file (SAL_ALL): a menu bar on row 1
// over a browse from row 6 to the second-last row, run together
// (H_FILEMENU), with the columns of window 01 and the commands whose TFL
// rows exist: "Fereastra" (browse windows), "Vizual.", "Modif.",
// "Adaugare", "Stergere" (record screens with V, M/m, A/a, S) and always
// "Esc-revenire". Enter is an exit key of the bar and so of its pull-downs:
// the bar ends on the chosen command or option, its action runs, and the
// bar and browse run again (a pull-down is shut after each action; Enter
// opens it again on the option last chosen) until an action answers false
// or Esc. The items of the record commands are rebuilt each time
// the command is highlighted, so that they follow the current record's row
// filters; an add is offered only with the window's filter (or none). A
// window with FILC/FILV filters the browse on that field (a hidden column)
// and adds only through screens with the same preset. The bar's title is
// the plural name + " / " + the window's name. While it runs X_WFILE holds
// the browse; the window filter is cleared at its end.
//
// menu_letters (EXISTSPULLDWN): the letters of the menus that have visible
// rows: "F" windows, "V" "E" "A" "D" screens, "O" operations, "L" lists.
// browse_columns (BLDCOLO): the columns of window nr from the FF marks.
#pragma once

#include <string>

#include "xbase/value.h"

namespace engine {

bool run_file_window();
std::string menu_letters();
xb::Value browse_columns(const std::string& nr, const xb::Value& browse);

}  // namespace engine
