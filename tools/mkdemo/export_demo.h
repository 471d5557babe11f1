// The demo's statement export: the catalog entry "bexp" (the directory
// EXPORT, proposed by the export's destination dialog) and two general
// commands: "EXPSIT" ("Export situatii", the export window of the group,
// offered by the group's operations pull-down) and "RUND", which shows the
// file an export wrote on the help row ("Fisier: " + X_1), or, for a web
// page (X_1 = {browser, address}), starts the browser with the address as
// its one argument; an installation may start a viewer there instead.
#pragma once

#include <string>

namespace mkdemo {

// Adds them to the demo directory `dir` (its catalog and GCMD table made).
void add_export_demo(const std::string& dir);

}  // namespace mkdemo
