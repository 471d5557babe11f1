// X_READVWK: the key loop of a window that only shows something (a page
// of a record, a text): it sets the window's bottom-bar buttons, moves the
// window when dragged, opens the function-key help from the "Fx" button
// and ends on any other key, which it returns.
#pragma once

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

// `zones`: a list of {id, label} buttons; true gives Fx, <, > and Esc;
// anything else Fx and Esc. The buttons "<", ">" and "Esc" give the keys
// PgUp, PgDn and Esc; a click elsewhere gives its own code.
int X_READVWK(const xb::Value& window, const xb::Value& zones);

void register_viewer_key_functions(xb::Registry& r);

}  // namespace services
