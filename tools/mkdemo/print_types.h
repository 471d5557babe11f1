// The printer and paper types of the demo directory (`prts`, `paps`),
// catalogued under their aliases, and FORMAT.HLP in the list directory.
//
// Printers: a 24-pin dot-matrix type (ESC-based sequences), a laser type
// and a plain-text type (system "WIN", no escape sequences) for text and
// PDF queues. Papers: continuous and 12-inch fanfold for the dot-matrix
// type (pairing "U0"); A4 portrait, landscape and printed on both faces for
// the other two (pairing "UI").
#pragma once

#include <string>

namespace mkdemo {

// Adds the two tables to the demo directory's catalog and writes them.
// Throws std::runtime_error when the directory has no catalog.
void make_print_types(const std::string& dir);

}  // namespace mkdemo
