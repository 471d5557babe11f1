/*
 * Shows the command texts as a popup menu and returns the number of the chosen one, read back from
 * a state record handed to the menu.
 */
#include "print/viewer/operations_menu.h"

#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/records.h"
#include "framework/ui/window.h"
#include "xbase/term/keys.h"

namespace print::viewer {

int choose_operation(const std::vector<std::string>& commands) {
  using xb::Value;
  auto list = xb::make_array();
  for (const std::string& c : commands) list->items.push_back(ui::H_NEWPCMD(Value(c)));
  const Value state = ui::make_record({Value(1)});
  const Value menu = ui::H_NEWPULLDOWN("", Value(), Value(), Value(), Value(), Value("Operatii"), Value(),
                                       Value(list), state);
  ui::H_SETEXITKEY(menu, ui::H_NEWKEY(Value(xb::key::kEnter), "", ui::returning(Value(true))));
  // Enter ends the popup with true; an ending without it gives 0, even if the state record holds a
  // position.
  if (!ui::H_POPUPWINDOW(menu).logical_or(false)) return 0;
  const Value& chosen = ui::element(state, 1);
  return chosen.is_number() ? static_cast<int>(chosen.num()) : 0;
}

}  // namespace print::viewer
