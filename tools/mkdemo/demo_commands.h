// The demo's general commands (the `gcmd` table): the user documentation
// shown from the help index (Shift F1) in the script message window.
//   DOCUTI "Documentatie utilizare": the main keys, line by line, then a key.
//   DOCUM1 "Manual utilizator": the chapters, with a ruler between them.
#pragma once

#include <vector>

#include "mkdemo/demo_dir.h"

namespace mkdemo {

std::vector<Row> demo_commands();

}  // namespace mkdemo
