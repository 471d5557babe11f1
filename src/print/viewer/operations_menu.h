// The viewer's pull-down "Operatii": the commands offered, one chosen with
// Enter (or a click), Esc for none.
#pragma once

#include <string>
#include <vector>

namespace print::viewer {

// The number (from 1) of the command chosen, 0 for none.
int choose_operation(const std::vector<std::string>& commands);

}  // namespace print::viewer
