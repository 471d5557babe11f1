// The demo's general commands (the `gcmd` table): the user documentation
// shown from the help index (Shift F1) in the script message window.
//   DOCUTI "Documentatie utilizare": the main keys, line by line, then a key.
//   DOCUM1 "Manual utilizator": the chapters, with a ruler between them.
#pragma once

#include <string>
#include <vector>

#include "mkdemo/demo_dir.h"

namespace mkdemo {

std::vector<Row> demo_commands();

// A general command's row: its code, name and script, open from the menu
// in every application.
Row general_command(const std::string& code, const std::string& name, const std::string& script);

}  // namespace mkdemo
