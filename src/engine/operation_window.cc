/*
 * Builds an operation's window, either as a plain message or as a Da/Nu question that is run at
 * once. The line counts are worked out first and the texts are filled up with blank lines to
 * match, which leaves room for later progress lines. The caller's optional holds the window and is
 * emptied again on any answer but Da.
 */
#include "engine/operation_window.h"

#include <algorithm>
#include <vector>

#include "engine/engine_files.h"
#include "framework/ui/message_window.h"
#include "framework/ui/options.h"
#include "framework/ui/window.h"
#include "xbase/blanks.h"

namespace engine {

namespace {
constexpr int kOperationNameWidth = 50;
}  // namespace

// With a pass, 2 progress fields give 3 + 2 + 1 = 6 lines.
int message_window_lines(bool pass, int progress) { return 3 + (pass && progress > 0 ? progress + 1 : 0); }

// With 2 explanations, a pass and 5 progress fields, e is 4 and p is 3, giving 7 lines. p may be
// negative, but e is at least 1.
int confirmation_window_lines(int explanations, bool pass, int progress) {
  const int e = explanations > 0 ? explanations + 2 : 1;
  const int p = pass && progress <= 3 ? 1 : progress - 2;
  return 3 + std::max(e, p);
}

bool operation_window(std::optional<ui::BegunWindow>& shown, const TflRow& row, bool ask, bool pass, int progress) {
  using xb::Value;
  const std::string plural = current_entry().plural();
  std::vector<Value> lines = {Value(" "), Value(xb::padded(row.denum, kOperationNameWidth)), Value(" ")};
  if (!ask) {
    while (static_cast<int>(lines.size()) < message_window_lines(pass, progress)) lines.emplace_back(" ");
    shown.emplace(ui::H_NEWMESSAGE("", Value(), Value(), Value(), Value(), Value(plural), Value(),
                                   Value(xb::make_array(std::move(lines)))));
    return true;
  }
  // Only trailing empty texts are dropped: with texts 1 and 3 filled, 3 lines remain, the blank
  // second one included.
  int explanations = 4;
  while (explanations > 0 && xb::trim(row.expl[explanations - 1]).empty()) --explanations;
  for (int i = 0; i < explanations; ++i) lines.emplace_back(row.expl[i]);
  const int total = confirmation_window_lines(explanations, pass, progress);
  while (static_cast<int>(lines.size()) < total - 1) lines.emplace_back(" ");
  lines.emplace_back("Executati ?");
  const Value buttons(xb::make_array({Value(" Da "), Value(" Nu ")}));
  const Value state(xb::make_array({Value(tipf_has(row, 'D') ? 1 : 2)}));
  const Value w = ui::H_NEWOPTIONS("", Value(), Value(), Value(), Value(), Value(plural), Value(),
                                   Value(xb::make_array({Value(xb::make_array(std::move(lines))), buttons})), state);
  shown.emplace(w);
  // state set the highlighted button and is read back after the run, where 1 means Da.
  if (ui::H_RUNWINDOW().logical_or(false) && state.arr().at1(1).num_or(0) == 1) return true;
  shown.reset();
  return false;
}

}  // namespace engine
