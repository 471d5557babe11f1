/*
 * Answers the console routines with fixed values, except H_READCONSOLESIZE, which measures the
 * screen and reaches stored expressions as a {columns, rows} array.
 */
#include "platform/console.h"

#include "xbase/term/term.h"
#include "xbase/value.h"

namespace platform {

ConsoleSize H_READCONSOLESIZE() {
  const xb::Screen& s = xb::screen();
  // Rows and columns count from 0: a last column of 79 and a last row of 24 give 80 by 25.
  return {s.max_col() + 1, s.max_row() + 1};
}

void register_console_functions(xb::Registry& r, bool windows) {
  if (windows) {
    r.add("SETCONSOLETITLE", [](xb::Args&) { return xb::Value(true); });
    r.add("FINDWINDOW", [](xb::Args&) { return xb::Value(0); });
    r.add("SHOWWINDOW", [](xb::Args&) { return xb::Value(false); });
  }
  r.add("DELCLOSEMENU", [](xb::Args&) { return xb::Value(true); });
  r.add("H_READCONSOLESIZE", [](xb::Args&) {
    const ConsoleSize size = H_READCONSOLESIZE();
    return xb::Value(xb::make_array({xb::Value(size.columns), xb::Value(size.rows)}));
  });
  r.add("GETCONSOLEFONT", [](xb::Args&) { return xb::Value(); });
  r.add("SETCONSOLEFONT", [](xb::Args&) { return xb::Value(false); });
}

}  // namespace platform
