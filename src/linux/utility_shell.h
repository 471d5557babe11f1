// The utility edition's shell: after H_BEGIN and the option check of MAIN,
// the program-wide keys (those of the full program but F4, Shift F4, Ctrl F4
// and F5), the background window, X_CITESTE, the mouse, the information
// line, the login, a pending journal rolled back, the notes engine's file,
// the catalogs' access modes, then the menu bar "Utilitar VARMOLT" built by
// XBLDMENU from:
//   " Import/export descriere "  the package screen (OP_IMPEXP);
//   " Utilitare "                 one entry per enabled general command of
//                                 the application whose code begins "UU"
//                                 (trimmed name, in code order), each run
//                                 with its explanation screen; absent when
//                                 there is none;
//   " Terminare"                  the end.
// The loop does not empty the keyboard buffer between turns.
//
// register_utility_functions adds the edition's routines for stored
// expressions (X_INSTSIT, OP_IMPEXP, the package and transfer routines) and
// a stand-in X_UPDATE ("Operatie indisponibila") until the update module
// registers its own.
#pragma once

#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace utility {

// The menu description rows, in order.
xb::Value utility_menu_rows(const std::string& data_dir);
// The menu bar window.
xb::Value utility_menu_bar(const std::string& data_dir);

// Steps 4-9 of the start; the exit code of a start that fails (0 when the
// user ended the menu).
int run_utility_shell(const std::string& data_dir);

void register_utility_functions(xb::Registry& r);

}  // namespace utility
