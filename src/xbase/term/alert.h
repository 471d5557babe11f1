// ALERT: the runtime's plain message box, usable before any window of the
// framework exists (start-up errors, the retry question of an open).
//
// The message's lines are separated by ";" (longer lines are wrapped at a
// blank), the buttons sit on one row below them; the box is framed with a
// single line and centred on the screen. Left/Right/Tab/Shift+Tab choose a
// button (going round), Enter takes it, a button's first letter takes that
// button, a left click on a button takes it, Esc gives 0. The screen under
// the box, the cursor and its shape are put back. The box colour is the
// colour string's first item (default W+/R); the chosen button shows in its
// second item, or the box colour reversed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xb {

// The number (from 1) of the button taken, 0 on Esc or when `wait` seconds
// pass without an answer (nullopt: wait for ever). No buttons: one "Ok".
int alert(std::string_view message, std::vector<std::string> buttons = {}, std::string_view color = {},
          std::optional<double> wait = std::nullopt);

}  // namespace xb
