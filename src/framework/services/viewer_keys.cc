/*
 * Runs the input loop of a display window. X_READVWK puts the buttons chosen by buttons_for on the
 * bottom bar, then handles mouse moves, the help button and window drags inside the loop;
 * button_key turns whatever is left into the key returned to the caller.
 */
#include "framework/services/viewer_keys.h"

#include "framework/ui/drivers.h"
#include "framework/ui/input.h"
#include "framework/ui/key_help.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/mouse.h"
#include "framework/ui/records.h"
#include "framework/ui/window.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace services {

using ui::make_record;
using xb::Value;

namespace {

Value buttons_for(const Value& zones) {
  if (zones.is_array()) return zones;
  std::vector<std::pair<const char*, const char*>> list{{"f", "Fx"}, {"x", "Esc"}};
  if (zones.is_logical() && zones.logical()) list = {{"f", "Fx"}, {"u", "<"}, {"d", ">"}, {"x", "Esc"}};
  auto out = xb::make_array();
  for (auto [id, label] : list) out->items.push_back(make_record({Value(id), Value(label)}));
  return Value(out);
}

// The window's bottom-bar buttons replaced by `buttons`, shown.
void set_buttons(ui::Window w, const Value& buttons) {
  const int bottom = xb::screen().max_row();
  if (!w.zones().is_array()) w.put(ui::Window::kZones, Value(xb::make_array()));
  // Old bottom-bar zones go first, so a second call on the same window does not pile up buttons;
  // zones elsewhere in the window stay.
  std::erase_if(w.zones().arr().items, [bottom](const Value& z) { return ui::MouseZone(z).on_bottom_bar(bottom); });
  ui::H_BLD24MZONES(w.zones(), buttons);
  ui::H_PMESSMZONE(w.zones());
}

// An empty id or a caller's own button id falls through, so the original key code comes back
// unchanged.
int button_key(const std::string& id, int key) {
  if (id == "u") return xb::key::kPgUp;
  if (id == "d") return xb::key::kPgDn;
  if (id == "x") return xb::key::kEsc;
  return key;
}

}  // namespace

int X_READVWK(const Value& window, const Value& zones) {
  ui::Window w(window);
  set_buttons(w, buttons_for(zones));
  for (;;) {
    const int key = ui::H_INKEY(0.0);
    if (key == xb::key::kMouseMove) {
      ui::H_PMESSMZONE(w.zones());
      continue;
    }
    const std::string button = ui::is_click(key) ? ui::bar_button_at_mouse(w) : std::string();
    if (button == "f") {
      ui::H_FX(window);
      continue;
    }
    // A drag starts when the press missed the buttons and the left button is still down; if one of
    // these tests fails, the click is returned as a key.
    if (key == xb::key::kLeftDown && button.empty() && xb::keyboard().left_down() && ui::H_MOVERW(window) &&
        !ui::H_INMULTIWINDOWL(window)) {
      ui::H_MOVEWINDOW(window);
      continue;
    }
    return button_key(button, key);
  }
}

void register_viewer_key_functions(xb::Registry& r) {
  r.add("X_READVWK", [](xb::Args& a) { return Value(X_READVWK(a[0], a[1])); });
}

}  // namespace services
