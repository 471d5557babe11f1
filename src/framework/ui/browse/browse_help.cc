/*
 * Puts together the pages of the browse's help and hands them to the help index. The navigation
 * page depends on whether the window shows a filter row, and a window with a valid menu gets the
 * menu's pages ahead of its own. Both action makers wrap the same routine and differ only in the
 * window they give it.
 */
#include "framework/ui/browse/browse_help.h"

#include <string>
#include <vector>

#include "framework/ui/browse/file_window.h"
#include "framework/ui/help_index.h"
#include "framework/ui/key_help.h"
#include "framework/ui/window.h"

namespace ui::browse {

using xb::Value;

Value browse_navigation_page(bool filter_row) {
  std::vector<std::string> lines = {"\x18 , \x19      - linie  sus, jos", "Home, End  - prima, ultima linie",
                                    "PgUp, PgDn - pagina sus, jos", "Ctrl L     - rescriere ecran"};
  if (filter_row) {
    lines.insert(lines.end(), {" ", "F1         - ajutor completare filtru", "Ctrl \x1a     - coloana dreapta",
                               "Ctrl \x1b     - coloana stinga", "caracter   - adaugare caracter la filtru",
                               "BackSpace  - stergere ult. caracter din filtru", "Ctrl Y     - stergere filtru",
                               "Ctrl T     - insumare coloana selectata", "Alt T      - continut coloana selectata"});
  }
  return key_lines_page("Taste de navigare si selectare in fisier", lines);
}

void browse_help(const Value& value) {
  // Anything that is not an array once dereferenced, NIL included, falls back to the active
  // window.
  const Window w(value.deref().is_array() ? value.deref() : active_window());
  const Value navigation = browse_navigation_page(has_filter_row(w.value()));
  const Window bar(menu_of(w.value()));
  if (bar.valid()) {
    show_help_index(make_record({H_HLPEXITKEYS(bar.value()), menu_navigation_page(bar), navigation,
                                 H_HLPFUNCKEYS(w.value())}),
                    "filemenu");
    return;
  }
  show_help_index(make_record({H_HLPEXITKEYS(w.value()), navigation, H_HLPFUNCKEYS(w.value())}), "fscroll");
}

Value browse_help_action() {
  return native([](std::span<const Value>) {
    // The active window is looked up when the action runs, not when it is made.
    browse_help(active_window());
    return Value();
  });
}

Value file_menu_help_action(const Value& browse) {
  // The block captures its own Value, so it does not depend on the caller's reference living on.
  return native([browse](std::span<const Value>) {
    browse_help(browse);
    return Value();
  });
}

}  // namespace ui::browse
