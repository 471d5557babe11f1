// Key names as people write them in key scripts and tests: "Enter", "Esc",
// "F4", "Shift+F1", "Ctrl+Y", "Alt+X", "Ctrl+Left", "PgDn", "Shift+Tab".
// Names are read without case; modifiers are joined with "+" or "-".
#pragma once

#include <string>
#include <string_view>

namespace xb {

// The key code of a name, or 0 when the name is unknown. A single
// character names itself ("a" is 97).
int key_code(std::string_view name);
// A readable name of a code ("Shift+F1", "Alt+X", "'a'", "LeftDown@"),
// for messages; codes without a name show as their number.
std::string key_name(int code);

}  // namespace xb
