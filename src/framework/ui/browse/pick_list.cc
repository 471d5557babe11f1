/*
 * Runs a browse as a pop-up over an open table and, when a record is accepted, types its code into
 * the keyboard buffer for the caller to read. run_pick_list takes the caller's value, switches to
 * the table, positions it, builds the window and its keys, and then runs it. The operation keys
 * find their block through the private X_OPBLOCK, so that variable has to exist while the pop-up
 * runs. A refusal puts the table back on the record noted at the start.
 */
#include "framework/ui/browse/pick_list.h"

#include <algorithm>

#include "framework/services/catalog.h"
#include "framework/ui/browse/f10_menu.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/state.h"
#include "framework/ui/guards.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/operations.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/areas.h"
#include "xbase/term/get.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace ui::browse {

namespace {

using xb::Value;

constexpr int kF1 = 28;
constexpr int kF10 = -9;
constexpr int kAltV = 303, kAltM = 306, kAltA = 286;
constexpr int kCtrlY = 537;

bool opened_with_f1(const Window& caller) {
  if (!caller.valid()) return false;
  if (caller.last_key() == kF1) return true;
  return caller.last_key() == xb::key::kRightDown && caller.kind() == 'f' &&
         H_MZONE(caller.value(), "F").has_value();
}

// The caller's value as text ("" for a value that is no text).
std::string caller_value(const Window& caller) {
  Value v;
  if (caller.kind() == 'f') {
    v = current_value(caller.value());
  } else if (caller.kind() == 'g') {
    if (const xb::Get* g = form::active_get()) v = g->var_get();
  }
  return trim(v.str_or());
}

// An operation of the list's table, then the list on the table's record.
Value operation(const std::string& op) {
  // X_OPBLOCK is looked up when the key is pressed, not when the key is built. The operation may
  // have moved the table, so the list is then told the current record number, but only if the
  // active window is a browse.
  return native([op](std::span<const Value>) {
    const Value block = xb::rt().vars.get("X_OPBLOCK");
    if (block.is_block()) xb::eval(block, {Value(op)});
    const Value w = active_window();
    if (is_browse(w)) HF_REFRPOS(w, xb::table::current_table().recno());
    return Value();
  });
}

// Each early return drops the keys that depend on a missing name: without an entry only Enter is
// set, without a singular name no Alt keys. With both, a browse caller gets Enter, F10 and Alt V;
// a form also gets Alt M and Alt A.
void add_keys(const Value& w, const PickList& p, bool from_form) {
  H_SETEXITKEY(w, H_NEWKEY(Value(xb::key::kEnter), "Enter      - Revenire cu selectie", returning(Value(true))));
  if (p.entry.empty()) return;
  const std::string letters = from_form ? "VEA" : "V";
  H_SETFUNCKEY(w, H_NEWKEY(Value(kF10), "F10        - Meniu de operatii", native([letters](std::span<const Value>) {
                             X_F10(letters);
                             return Value();
                           })));
  if (p.singular.empty()) return;
  const std::string name = lower(p.singular);
  H_SETFUNCKEY(w, H_NEWKEY(Value(kAltV), "Alt V      - Vizualizare " + name, operation("V")));
  if (!from_form) return;
  H_SETFUNCKEY(w, H_NEWKEY(Value(kAltM), "Alt M      - Modificare " + name, operation("E")));
  H_SETFUNCKEY(w, H_NEWKEY(Value(kAltA), "Alt A      - Adaugare " + name, operation("A")));
}

}  // namespace

bool run_pick_list(const PickList& p, const Value& top, const Value& left, const Value& bottom, const Value& enter) {
  xb::CallFrame call("PICKLIST");
  const Window caller(active_window());
  const bool from_form = caller.valid() && caller.kind() == 'g';
  // The caller's value, read while its own work area is current.
  const std::string value = opened_with_f1(caller) ? caller_value(caller) : std::string();
  // Set up after the caller's value is read and before the table is selected, so the area put back
  // at the end is the caller's.
  AreaKeeper keep_area;
  xb::table::WorkArea* area = &xb::table::aliased_table(p.alias);
  xb::table::work_areas().make_current(area->number());
  // Noted before positioning, so a refusal undoes the soft seek as well as the user's moves.
  const std::uint32_t noted = area->recno();
  if (!value.empty() && p.position) {
    // The guard's scope covers the positioning call alone; the browse itself runs with the user's
    // own setting.
    xb::SettingGuard<bool> soft(xb::rt().settings.softseek, true);
    p.position(value);
  }
  std::string title = p.title;
  if (title.empty()) title = services::slot_user_name(services::slot_of_area(area->number()));
  if (title.empty()) title = p.user_name;
  auto columns = xb::make_array();
  for (const Value& c : p.columns) columns->items.push_back(c);
  const Value state(xb::make_array({Value(p.alias), Value(1), Value(std::max(1, p.line)), Value()}));
  const Value w = H_NEWFILEWINDOW("", top, left, bottom, Value(), Value(title), Value("HELP"), Value(columns), state);
  HF_REFRPOS(w, area->recno());
  add_keys(w, p, from_form);
  if (p.keys) p.keys(w);

  xb::PrivateFrame frame;
  frame.declare("X_OPBLOCK", p.dispatcher.is_block() ? p.dispatcher : operation_block(p.entry));
  const Value result = H_POPUPWINDOW(w);
  // Operations run from the list may have left another area current, and the code block below must
  // be evaluated on the chosen record.
  xb::table::work_areas().make_current(area->number());
  // Enter at end of file, as on an empty table, counts as no choice, because there is no record to
  // take a code from.
  const bool chosen = result.is_logical() && result.logical() && !area->eof();
  if (!chosen) {
    area->go_to(noted);
    return false;
  }
  if (!p.types) return true;
  const Value code = xb::eval(p.code, {});
  xb::Keyboard& k = xb::keyboard();
  if (p.clears) k.put(kCtrlY);
  k.put_text(code.str_or());
  // Only an explicit .F. holds the Enter back; a NIL counts as yes. With SET CONFIRM on and NIL
  // given, a form receives Ctrl Y, the code and Enter, while a browse receives no Enter unless
  // enter_for_any_caller is set.
  const bool confirm_enter = !(enter.is_logical() && !enter.logical()) && xb::rt().settings.confirm;
  if (confirm_enter && (from_form || p.enter_for_any_caller)) k.put(xb::key::kEnter);
  return true;
}

}  // namespace ui::browse
