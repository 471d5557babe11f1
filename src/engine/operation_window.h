// The window an operation of an engine file (OP_SAL "O" or "I") runs in,
// titled with the file's plural name; it stays on the screen while the
// operation runs, with room for its progress lines (operation_progress.h).
//
// Without confirmation: a message window of 3 lines (empty, DENUM padded to
// 50, empty), plus progress count + 1 empty ones when the operation has a
// per-record pass and at least one progress field.
// With confirmation: an options window of 3 + max(E, P) lines: empty,
// DENUM padded to 50, empty, the explanations (EXPL1-EXPL4 without the
// trailing empty ones), empty lines, and last "Executati ?"; E is the
// number of explanations + 2 (1 without any), P is 1 with a per-record pass
// and at most 3 progress fields, else the progress count - 2. Buttons " Da "
// and " Nu ", Da highlighted when TIPF holds "D"; only Da goes on.
#pragma once

#include <optional>

#include "engine/tfl_rows.h"
#include "framework/ui/drivers.h"

namespace engine {

int message_window_lines(bool pass, int progress);
int confirmation_window_lines(int explanations, bool pass, int progress);

// Shows the window (`ask`: the question first); false when the user did
// not answer Da (the window gone), else it stays in `shown`.
bool operation_window(std::optional<ui::BegunWindow>& shown, const TflRow& row, bool ask, bool pass, int progress);

}  // namespace engine
