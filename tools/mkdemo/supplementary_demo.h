// The demo's supplementary fields: the table CSUPL.DBF ("Campuri
// suplimentare", catalogued by the command itself as "csup", beside the
// general commands) whose columns after NB_UPD are a group (O_OPT opening
// O_ALFA and O_BETA), MONEDA (bound to the dictionary's rubric "Moneda"
// once the demo catalogues a dictionary), a date and a memo, and the
// general command "CSUPLD" ("CSUPLDEMO - Campuri suplimentare"), which shows
// a form of those fields built with H_CSGETA and then a browse over the
// table with the columns H_CSHCOL fits.
#pragma once

#include <string>

namespace mkdemo {

// Adds them to the demo directory `dir` (its catalog and GCMD table made).
void add_supplementary_demo(const std::string& dir);

// The command's script.
std::string supplementary_demo_script();

}  // namespace mkdemo
