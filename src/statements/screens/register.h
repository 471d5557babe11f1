// The statement screens' routines offered by name: the entries the main
// menu and the pick lists call (OP_GRSD, OP_SITB, OP_DRDB, ...) and the
// routines of each screen file. Each screen file adds its own names in one
// function declared here; register_statement_screen_functions calls them
// all, and the program calls it once (register_program_functions).
#pragma once

#include "xbase/registry.h"

namespace statements::screens {

void register_group_functions(xb::Registry& r);      // groups.cc
void register_group_init_functions(xb::Registry& r); // group_init.cc
void register_statement_functions(xb::Registry& r);  // statements.cc
void register_row_functions(xb::Registry& r);        // rows.cc
void register_value_functions(xb::Registry& r);      // values.cc
void register_export_window_functions(xb::Registry& r);  // export_window.cc

void register_statement_screen_functions(xb::Registry& r);

}  // namespace statements::screens
