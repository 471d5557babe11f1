/*
 * Runs a field's form and the browse of its formulas as one window set and keeps the two in step.
 * run_field_with_formulas declares the private variables, builds the browse, then wraps the form's
 * saving keys, the condition field's rule and the browse's exit keys before H_MULTIWINDOW takes
 * over. The wrapped blocks meet in a shared PaneState: a successful save moves the browse's filter
 * to the field, a changed condition rewrites the first formula, and the way back from the browse
 * settles whether the condition may be typed. FieldFormulasShown only shows the browse for its own
 * life.
 */
#include "engine/formula_pane.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/catalog_layouts.h"
#include "engine/formula_catalog_reads.h"
#include "engine/formula_form.h"
#include "engine/formula_texts.h"
#include "engine/formula_window.h"
#include "framework/services/locking.h"
#include "framework/services/update_counter.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/items.h"
#include "framework/ui/guards.h"
#include "framework/ui/keys.h"
#include "framework/ui/window.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/areas.h"
#include "xbase/table/exact_lookup.h"
#include "xbase/term/keys.h"

namespace engine {

namespace {

using xb::Value;
using xb::table::WorkArea;

// An undeclared variable reads as empty text, so the tests on X_OPER need no check of their own.
std::string pane_var_text(std::string_view name) {
  return xb::rt().vars.exists(name) ? xb::rt().vars.get(name).str_or() : std::string();
}

bool pane_adding() { return pane_var_text("X_OPER") == "A"; }

// The variables go into the caller's frame and last as long as it does. They must be declared
// before the browse is built, because formula_window stores its window in kFormulaBrowseVariable
// only when that variable exists.
void declare_pane_context(xb::PrivateFrame& frame, std::string_view kind) {
  frame.declare(kFormulaBrowseVariable);
  frame.declare("X_FISEXP", Value(xb::padded(kind, 2)));
  frame.declare("X_OPBLOCK", xb::eval_text("{|o, s| OP_CMPF(o, s)}"));
}

// view_only reaches only the calculation browse; the export browse picks its keys from X_OPER
// alone.
Value pane_browse(std::string_view kind, bool view_only) {
  return xb::trim(kind).empty() ? CMPF_WFILE(view_only) : CMPE_WFILE();
}

// The field's first formula of the kind: its record, 0 when none.
std::uint32_t first_formula(std::string* tipf = nullptr) {
  const ui::AreaSelection selected("cmpf");
  WorkArea& a = xb::table::aliased_table("cmpf");
  // The record and order are put back below, because the browse works on this same area and must
  // not lose its row to the search.
  const std::uint32_t at = a.recno();
  const int order = a.order();
  a.set_order(1);
  std::uint32_t found = 0;
  {
    // A soft seek may stop on the next key when the field has no formula, so the row counts only
    // after on_context_formula confirms it.
    xb::SettingGuard soft(xb::rt().settings.softseek, true);
    a.seek(Value(formula_field_id() + formula_kind()), true);
    if (on_context_formula()) {
      found = a.recno();
      if (tipf) *tipf = std::string(a.raw(a.field_index("TIPF")));
    }
  }
  a.set_order(order);
  a.go_to(at);
  return found;
}

// The browse shows the record (or its lines again) at once.
void pane_show(const Value& browse, std::uint32_t recno) {
  if (!ui::browse::is_browse(browse)) return;
  ui::browse::HF_REFRPOS(browse, recno);
  ui::browse::complete_repaint(browse);
}

// The width of a condition field in CMPS, 0 when there is none.
int condition_width(const std::string& id) {
  if (xb::trim(id).empty()) return 0;
  WorkArea* cmps = xb::table::work_areas().find("cmps");
  if (cmps == nullptr) return 0;
  const xb::table::ExactLookup row(*cmps, Value(xb::padded(id, 6)));
  if (!row.found()) return 0;
  // A value that is no number counts as 30, and the result stays within 1 to 30: an LGE of 45
  // gives 30 and one of 0 gives 1, which leaves 0 to mean no condition field.
  return std::clamp(static_cast<int>(cmps->get(cmps->field_index("LGE")).num_or(30)), 1, 30);
}

// The first formula's condition value follows a new condition field.
void rewrite_first_condition(const std::string& condition, const Value& browse) {
  std::string tipf;
  const std::uint32_t recno = first_formula(&tipf);
  if (recno == 0 || !tipf.starts_with("~")) return;
  {
    const ui::AreaSelection selected("cmpf");
    WorkArea& a = xb::table::aliased_table("cmpf");
    const std::uint32_t at = a.recno();
    a.go_to(recno);
    // Without the lock the row stays as it was. With it, the text and its counter are committed
    // together before the unlock.
    if (services::H_RECLOCK()) {
      a.put(a.field_index("TIPF"), Value(condition_after_change(tipf, condition_width(condition))));
      a.put(a.field_index("NB_UPD"), Value(services::next_counter(services::record_counter())));
      a.commit();
      services::H_UNLOCK();
      reset_current_descriptors();
    }
    a.go_to(at);
  }
  pane_show(browse, recno);
}

// What the pane keeps between the form's and the browse's keys.
struct PaneState {
  Value browse;
  xb::Get* condition = nullptr;
  std::string condition_seen;
  // Stays false when the form has no such field or the field was skipped from the start; its
  // status is then left alone.
  bool condition_guarded = false;
};

// The condition field is typed only while the browse is empty or stands
// on a first formula for any value.
void settle_condition_status(const PaneState& p, std::uint32_t current) {
  if (!p.condition_guarded || p.condition == nullptr) return;
  std::string tipf;
  // An add counts as having no formula yet, so the field stays open whatever row the area stands
  // on.
  const std::uint32_t first = pane_adding() ? 0 : first_formula(&tipf);
  const bool typed = first == 0 || (current == first && tipf.starts_with("~"));
  ui::form::H_SETGETSTATUS(Value(std::static_pointer_cast<xb::Object>(p.condition->shared_from_this())),
                           Value(typed ? ui::form::kValid : ui::form::kSkipped), false, true);
}

// After a save of the form the browse follows the field.
void follow_field(const Value& browse) {
  if (!ui::browse::is_browse(browse)) return;
  // This must be spelled as formula_window_prefix spells it, since an equal filter text ends the
  // function without a repaint.
  const std::string prefix = pane_adding() ? std::string(8, ' ') : formula_field_id() + formula_kind();
  // Item 1 is the hidden key column, which both browse builders add first.
  ui::browse::FColumn key(ui::element(ui::Window(browse).items(), 1));
  if (key.filter_text() == prefix) return;
  key.set_filter_text(prefix);
  const std::uint32_t first = first_formula();
  pane_show(browse, first);
}

xb::Get* find_form_get(const Value& form, const std::string& name) {
  const Value items = ui::Window(form).items();
  for (int i = 1; i <= ui::form::item_count(items); ++i) {
    xb::Get* g = ui::form::get_at(items, i);
    if (g && g->name == name) return g;
  }
  return nullptr;
}

// The form's saving keys: Tab and Shift Tab save as Ctrl W does; after
// each save the browse follows the field.
void wire_form_keys(const Value& form, const std::shared_ptr<PaneState>& p) {
  ui::Window w(form);
  // The action is taken before the loop below wraps Ctrl W, so Tab runs the bare save and follows
  // the field once.
  const ui::Key save = ui::find_key(w.exit_keys(), xb::key::kCtrlW);
  if (!save.valid() || !save.has_action()) return;
  const Value action = save.action();
  const std::weak_ptr<PaneState> weak = p;
  const auto following = [action, weak](std::span<const Value> args) {
    const Value r = xb::eval(action, args);
    // A result that is not logical counts as a successful save. Once the state is gone, the key
    // just runs its action.
    if (const auto state = weak.lock(); state && r.logical_or(true)) follow_field(state->browse);
    return r;
  };
  for (const int code : {xb::key::kEnter, xb::key::kCtrlW}) {
    const ui::Key k = ui::find_key(w.exit_keys(), code);
    if (!k.valid() || !k.has_action()) continue;
    const Value own = k.action();
    ui::H_SETEXITKEY(form, ui::H_NEWKEY(Value(code), k.help(), ui::native([own, weak](std::span<const Value> args) {
                                          const Value r = xb::eval(own, args);
                                          if (const auto state = weak.lock(); state && r.logical_or(true)) {
                                            follow_field(state->browse);
                                          }
                                          return r;
                                        })));
  }
  ui::H_SETEXITKEY(form, ui::H_NEWKEY(Value(xb::key::kTab), "Tab        - Salt la fereastra de formule",
                                      ui::native(following)));
  ui::H_SETEXITKEY(form, ui::H_NEWKEY(Value(xb::key::kShiftTab), "Shift Tab  - Salt la fereastra de formule",
                                      ui::native(following)));
}

// The condition field's rule goes on with the rewrite of the first formula.
void wire_condition(const Value& form, std::string_view kind, const std::shared_ptr<PaneState>& p) {
  // Kind "E1" gives CMPS_E1COND, a blank kind CMPS_COND.
  std::string name = "CMPS_";
  name.append(xb::trim(kind)).append("COND");
  xb::Get* g = find_form_get(form, name);
  if (g == nullptr || ui::form::GetCargo::of(*g).status() == ui::form::kSkipped) return;
  p->condition = g;
  p->condition_guarded = true;
  p->condition_seen = xb::trim(pane_var_text(name));
  const Value rule = g->post_block;
  const std::weak_ptr<PaneState> weak = p;
  g->post_block = ui::native([rule, weak, name](std::span<const Value> args) {
    // The field's own rule goes first; a refused value neither changes condition_seen nor touches
    // the formula.
    const Value r = rule.is_nil() ? Value(true) : xb::eval(rule, args);
    const auto state = weak.lock();
    if (!state || !r.logical_or(true)) return r;
    const std::string now = xb::trim(pane_var_text(name));
    if (now != state->condition_seen) {
      state->condition_seen = now;
      if (!pane_adding()) rewrite_first_condition(now, state->browse);
    }
    return r;
  });
  // With the first formula passed as the current row, only its leading "~" decides.
  settle_condition_status(*p, first_formula());
}

// The browse's keys back to the form settle the condition field first.
void wire_browse_keys(const Value& browse, const std::shared_ptr<PaneState>& p) {
  ui::Window w(browse);
  // A strong pointer would close a cycle: the state holds the browse, the browse its keys, and the
  // keys the state.
  const std::weak_ptr<PaneState> weak = p;
  for (const int code : {xb::key::kTab, xb::key::kShiftTab, xb::key::kEnter}) {
    const ui::Key k = ui::find_key(w.exit_keys(), code);
    if (!k.valid()) continue;
    ui::H_SETEXITKEY(browse, ui::H_NEWKEY(Value(code), k.help(), ui::native([weak](std::span<const Value>) {
                                            if (const auto state = weak.lock()) {
                                              settle_condition_status(*state,
                                                                      xb::table::aliased_table("cmpf").recno());
                                            }
                                            return Value(true);
                                          })));
  }
}

}  // namespace

void run_field_with_formulas(const Value& form, FormulaPaneMode mode, std::string_view kind) {
  xb::PrivateFrame frame;
  declare_pane_context(frame, kind);
  // The wired blocks hold the state weakly, so this pointer must live until H_MULTIWINDOW returns.
  const auto p = std::make_shared<PaneState>();
  p->browse = pane_browse(kind, mode != FormulaPaneMode::Change);
  if (mode == FormulaPaneMode::View) {
    ui::Window(form).put(ui::Window::kType, Value(ui::Window(form).type() + "I"));
    ui::H_MULTIWINDOW(Value(xb::make_array({form, p->browse})), Value(), Value(2));
    return;
  }
  wire_form_keys(form, p);
  wire_condition(form, kind, p);
  wire_browse_keys(p->browse, p);
  ui::H_MULTIWINDOW(Value(xb::make_array({form, p->browse})), Value(), Value(1));
}

// The variables must exist before the browse is built; frame_, the earlier member, is also
// destroyed after browse_.
FieldFormulasShown::FieldFormulasShown(std::string_view kind) {
  declare_pane_context(frame_, kind);
  browse_ = pane_browse(kind, true);
  ui::H_BEGWINDOW(browse_);
}

FieldFormulasShown::~FieldFormulasShown() { ui::H_ENDWINDOW(browse_); }

}  // namespace engine
