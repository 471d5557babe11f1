/*
 * Lets the user pick one value from a pull-down and feeds it to the caller as typed keys. Both
 * H_HLOGIC and choose_from_list build a command array and run it through choose, which answers a
 * position from 1, or 0 for a refusal. H_HLIST adds the typing on top of choose_from_list, with
 * typed_text turning the value into characters.
 */
#include "framework/ui/browse/value_lists.h"

#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/records.h"
#include "framework/ui/window.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui::browse {

namespace {

using xb::Value;

constexpr int kCtrlY = 537;
constexpr const char* kChoose = "Enter      - Selectare optiune";

// The pull-down run as a pop-up; the chosen command's index, 0 when refused.
int choose(const Value& top, const Value& left, const std::string& title, const Value& commands, bool mouse_keys) {
  // This one-element array is shared with the window: it starts on command 1 and is read back
  // after the run for the command chosen.
  const Value state(xb::make_array({Value(1)}));
  const Value w = H_NEWPULLDOWN("O", top, left, Value(), Value(), Value(title), Value("HELP"), commands, state);
  H_SETEXITKEY(w, H_NEWKEY(Value(xb::key::kEnter), kChoose, returning(Value(true))));
  if (mouse_keys) {
    H_SETEXITKEY(w, H_NEWKEY(Value(xb::key::kLeftDown), "", returning(Value(true))));
    H_SETEXITKEY(w, H_NEWKEY(Value(xb::key::kLeftDouble), "", returning(Value(true))));
  }
  const Value result = H_POPUPWINDOW(w);
  // The result is tested before the state is read, since the state holds an index even when the
  // user refuses.
  if (!result.is_logical() || !result.logical()) return 0;
  return static_cast<int>(state.arr().at1(1).num_or(0));
}

}  // namespace

std::string typed_text(const Value& v) {
  if (v.is_string()) return v.str();
  if (v.is_number()) return xb::number_text(v.number());
  if (v.is_date()) return xb::dtoc(v.date());
  if (v.is_logical()) return v.logical() ? "T" : "F";
  return {};
}

bool H_HLOGIC(const Value& top, const Value& left, const Value& column, const Value& title) {
  std::string t = title.str_or();
  // A given title wins, and the column is opened only when it is an array: a heading "Activ" gives
  // "Activ ?".
  if (t.empty() && column.is_array()) t = FColumn(column).column().heading + " ?";
  if (t.empty()) t = "Selectare DA sau NU";
  const Value commands(xb::make_array({H_NEWPCMD(Value("D - da"), Value(), Value(), Value("d")),
                                       H_NEWPCMD(Value("N - nu"), Value(), Value(), Value("n"))}));
  const int chosen = choose(top, left, t, commands, false);
  if (chosen == 0) return false;
  xb::keyboard().put(kCtrlY);
  // Tied to the order of the two commands above: position 1 is yes, the other is no.
  xb::keyboard().put_text(chosen == 1 ? "D" : "N");
  return true;
}

int choose_from_list(const Value& top, const Value& left, const Value& title, const Value& items) {
  auto commands = xb::make_array();
  // Items that are no array give an empty command list rather than an error at this point.
  for (std::size_t i = 1; items.is_array() && i <= length(items); ++i) {
    const Value item = element(items, i);
    // Element 2, the value, is left out of the command; H_HLIST fetches it later by the chosen
    // position, so commands and items must stay in the same order.
    commands->items.push_back(H_NEWPCMD(element(item, 1), Value(), element(item, 3), element(item, 4)));
  }
  return choose(top, left, title.str_or(), Value(commands), true);
}

bool H_HLIST(const Value& top, const Value& left, const Value&, const Value& title, const Value& items, int& index) {
  index = 0;
  const int chosen = choose_from_list(top, left, title, items);
  if (chosen == 0) return false;
  index = chosen;
  // Looked up after the pull-down has ended, so the active window is the one that will receive the
  // keys.
  const Window caller(active_window());
  const char kind = caller.valid() ? caller.kind() : '\0';
  if (kind == 'f' || kind == 'g') {
    xb::keyboard().put(kCtrlY);
    xb::keyboard().put_text(typed_text(element(element(items, static_cast<std::size_t>(chosen)), 2)));
    // For an item {"Zece", 10} a form gets Ctrl Y, "10" and Enter; a browse filter gets the same
    // without Enter.
    if (kind == 'g') xb::keyboard().put(xb::key::kEnter);
  }
  return true;
}

}  // namespace ui::browse
