// Registration of the window framework's public routines for stored
// expressions (windows, palettes, widths, keys, mouse, messages, questions,
// menus, dialogs, message windows and the help index). Each program's main
// calls it once on the process registry.
#pragma once

#include "xbase/registry.h"

namespace ui {

void register_ui_functions(xb::Registry& r);

}  // namespace ui
