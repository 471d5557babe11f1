/*
 * Reaches the one UiState of the current runtime and sets its edition switch.
 */
#include "framework/ui/state.h"

#include "xbase/runtime.h"

namespace ui {

UiState& ui_state() { return xb::rt().state<UiState>(); }

void set_linux_edition(bool on) { ui_state().linux_edition = on; }

}  // namespace ui
