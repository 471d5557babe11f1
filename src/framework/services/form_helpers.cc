/*
 * Walks the items of a form and validates, redraws or refills its fields from outside the normal
 * editing flow. Validation and initial-value blocks may call back into the same helpers, so two
 * flags in the runtime state turn a nested call into a no-op. The active GET, which blocks may
 * consult, is switched during revalidation and restored by a scope object.
 */
#include "framework/services/form_helpers.h"

#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/form.h"
#include "framework/ui/form/items.h"
#include "framework/ui/form/state.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/term/get.h"

namespace services {

using xb::Value;
namespace form = ui::form;

namespace {

// Two separate flags, so a refresh may run inside a revalidation and the other way round.
struct FormHelperState {
  bool revalidating = false;
  bool refreshing = false;
};

FormHelperState& helper_state() { return xb::rt().state<FormHelperState>(); }

// Sets a flag for a scope; false when it was already set (a nested call).
class Once {
 public:
  // entered_ takes the old state of the flag before the body sets it.
  explicit Once(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
  ~Once() {
    // A nested guard must leave the flag set; clearing it would let the next call in while the
    // outer one still runs.
    if (entered_) flag_ = false;
  }
  Once(const Once&) = delete;
  Once& operator=(const Once&) = delete;
  bool entered() const { return entered_; }

 private:
  bool& flag_;
  bool entered_;
};

// Keeps the active GET of the form layer for a scope.
class KeepActive {
 public:
  KeepActive() : outer_(form::form_state().active_get) {}
  // Done in the destructor, so the GET is also put back when a validation block throws.
  ~KeepActive() { form::form_state().active_get = outer_; }
  KeepActive(const KeepActive&) = delete;
  KeepActive& operator=(const KeepActive&) = delete;

 private:
  Value outer_;
};

}  // namespace

bool X_REVALID(const Value& items) {
  Once once(helper_state().revalidating);
  if (!once.entered()) return true;
  KeepActive keep;
  const int n = form::item_count(items);
  for (int i = 1; i <= n; ++i) {
    xb::Get* g = form::get_at(items, i);
    // Items without a GET, such as say texts, are passed over.
    if (g == nullptr) continue;
    form::GetCargo cargo = form::GetCargo::of(*g);
    if (cargo.status() == form::kNotFilled || cargo.status() == form::kSkipped) continue;
    // A field without a post-validation block counts as valid, as does a block whose result is not
    // logical.
    bool ok = true;
    if (g->post_block.is_block()) {
      form::form_state().active_get = ui::element(items, static_cast<std::size_t>(i)).deref();
      ok = xb::eval(g->post_block, {g->var_get(), Value(true)}).logical_or(true);
    }
    // The status has to be set before the colours, which follow from it, and both before the
    // display.
    cargo.set_status(ok ? form::kValid : form::kInvalid);
    form::apply_status_colors(*g);
    g->display();
  }
  return true;
}

bool X_REFRESH(const Value& items) {
  Once once(helper_state().refreshing);
  if (!once.entered()) return true;
  const Value active = ui::active_window();
  const ui::Window w(active);
  // Without an active window the say items are placed from origin 0, 0.
  const int row = active.is_array() ? w.num(ui::Window::kOriginRow) : 0;
  const int col = active.is_array() ? w.num(ui::Window::kOriginCol) : 0;
  const int n = form::item_count(items);
  for (int i = 1; i <= n; ++i) {
    const Value item = ui::element(items, static_cast<std::size_t>(i));
    if (form::is_say_item(item)) {
      form::show_say_item(item, row, col);
    } else if (xb::Get* g = xb::get_of(item)) {
      const Value initial = form::GetCargo::of(*g).initial();
      // A field without an initial-value block keeps its value and is just drawn again.
      if (initial.is_block()) g->var_put(xb::eval(initial, {}));
      g->display();
    }
  }
  return true;
}

bool X_RUNMEMOINGET(const Value& window, std::string& answer, const Value& field) {
  if (xb::get_of(field) != nullptr) form::H_SETGETSTATUS(field, Value(form::kValid), false, false);
  if (answer != "D") return true;
  ui::H_POPUPWINDOW(window);
  // Reset after the window has run, so passing the field again does not reopen it without a new
  // "D".
  answer.assign(1, 'N');
  if (xb::Get* g = xb::get_of(field); g != nullptr && ui::active_window().is_array()) {
    const Value items = ui::Window(ui::active_window()).items();
    const int next = form::next_field(items, form::index_of(items, g));
    // A number beyond the item count means that no field follows; then nothing is planned.
    if (next <= form::item_count(items)) form::H_SETNEXTGET(ui::element(items, static_cast<std::size_t>(next)));
  }
  return true;
}

void register_form_helper_functions(xb::Registry& r) {
  using xb::Args;
  r.add("X_REVALID", [](Args& a) { return Value(X_REVALID(a[0])); });
  r.add("X_REFRESH", [](Args& a) { return Value(X_REFRESH(a[0])); });
  r.add("X_RUNMEMOINGET", [](Args& a) {
    std::string answer = a.str(1);
    const bool ok = X_RUNMEMOINGET(a[0], answer, a[2]);
    a.set(1, Value(answer));
    return Value(ok);
  });
}

}  // namespace services
