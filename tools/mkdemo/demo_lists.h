// The disk lists of the demo directory, for the print utility: in LISTE,
// BILANT (5 pages, application code "B", the initialisation sequence ESC @
// at its head), JURNAL (3 pages without an application code, LF line
// ends) and the catalog row VECHE whose file is gone.
#pragma once

#include <string>

namespace mkdemo {

// Writes the two list files and the three `lst` rows with their indexes.
// Throws std::runtime_error when a file cannot be written.
void make_demo_lists(const std::string& dir);

}  // namespace mkdemo
