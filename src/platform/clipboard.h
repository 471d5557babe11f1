// The clipboard text a form pastes from (Ctrl V). It is kept in the running
// runtime: the memo editor's copy fills it, tests set it directly. No text
// from outside the program reaches it (a terminal's own paste arrives as
// typed keys instead).
#pragma once

#include <string>

namespace platform {

std::string clipboard_text();
void set_clipboard_text(std::string text);

}  // namespace platform
