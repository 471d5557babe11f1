// The F10 menus of an engine file, over its TFL rows (the tfl work area
// open, the engine file current):
//
// menu_operations(kind, area): the visible operation rows (kind "1") a
//   menu offers, in key order. Kind 'O' (the browse's F10): rows without
//   OPER1 and OPER6, TIPF without "F", whose row filter holds for the
//   current record of work area `area`. Kind 'o' (a record screen's F10):
//   rows whose TIPF holds both "A" and "R".
//
// operations_menu(kind): the pull-down "Operatii / " + the singular name at
//   row 4 (its right edge at column 72 for 'O', at the last column less 4
//   for 'o') with the items NR + " " + DENUM and the key
//   "Enter      - Acceptare"; the chosen operation runs on the current
//   record through SAL_CALCA (by name; from a record screen with the
//   screen's variables). Without items it beeps. True when one ran.
//
// screens_menu(browse) (SAL_X_F10, the F10 of a lookup window): the
//   pull-down "Operatii/" + the lower-case catalog name of the current
//   engine file, listing its visible view screens (TIPF "V") whose row
//   filter holds, with "Enter      - Revenire cu selectie"; the chosen one
//   views the current record, after which the lookup window `browse` (when
//   given) stands again on that record.
#pragma once

#include <vector>

#include "engine/tfl_rows.h"
#include "xbase/value.h"

namespace engine {

std::vector<TflRow> menu_operations(char kind, int area);
bool operations_menu(char kind);
bool screens_menu(const xb::Value& browse);

}  // namespace engine
