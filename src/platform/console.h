// The console-window operations stored expressions may call. On this
// system the program runs in a terminal, whose title and close box it
// leaves alone: SETCONSOLETITLE and DELCLOSEMENU do nothing and succeed.
//   SETCONSOLETITLE(text) -> .T.        DELCLOSEMENU() -> .T.
//   H_READCONSOLESIZE() -> {columns, rows} of the screen
//   FINDWINDOW(title) -> 0 (no windows to find)
//   SHOWWINDOW(handle) -> .F.
//   GETCONSOLEFONT() -> NIL             SETCONSOLEFONT(font) -> .F.
#pragma once

#include "xbase/registry.h"

namespace platform {

struct ConsoleSize {
  int columns = 0;
  int rows = 0;
};

// The visible size of the screen the program draws on.
ConsoleSize H_READCONSOLESIZE();

// `windows` false (the utility edition) leaves out the three routines about
// console windows (SETCONSOLETITLE, FINDWINDOW, SHOWWINDOW): that edition does
// not know their names.
void register_console_functions(xb::Registry& r, bool windows = true);

}  // namespace platform
