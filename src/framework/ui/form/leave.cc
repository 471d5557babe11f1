// Leaving a field: the buffer assigned, validation, dependent refresh, the
// field's new status and whether the cursor stays.
#include <algorithm>

#include "framework/ui/form/items.h"
#include "framework/ui/form/run.h"
#include "framework/ui/form/state.h"
#include "framework/ui/palette.h"
#include "framework/ui/window.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui::form {

namespace {

constexpr const char* kBadDate = "Data eronata !  ESC - abandon";

// Keeps a field on the stack of fields under refresh for a scope.
class Refreshing {
 public:
  // The depth is taken before the push, so the destructor cuts the stack back to what it was on
  // any way out of the scope.
  explicit Refreshing(const xb::Get& g) : depth_(form_state().refreshing.size()) {
    form_state().refreshing.push_back(&g);
  }
  ~Refreshing() { form_state().refreshing.resize(depth_); }
  Refreshing(const Refreshing&) = delete;
  Refreshing& operator=(const Refreshing&) = delete;

 private:
  std::size_t depth_;
};

bool under_refresh(const xb::Get& g) {
  const auto& stack = form_state().refreshing;
  return std::find(stack.begin(), stack.end(), &g) != stack.end();
}

// Makes another GET the active one for a scope.
class ActiveFor {
 public:
  explicit ActiveFor(const Value& item) : outer_(form_state().active_get) { form_state().active_get = item; }
  ~ActiveFor() { form_state().active_get = outer_; }
  ActiveFor(const ActiveFor&) = delete;
  ActiveFor& operator=(const ActiveFor&) = delete;

 private:
  Value outer_;
};

// Refreshes one dependant GET; the first failure of its validation sets
// `failed` and gives its error text to `changed`.
void refresh_get(const Value& item, xb::Get& dep, xb::Get& changed, bool& failed) {
  GetCargo cargo = GetCargo::of(dep);
  // The recomputed value is stored before the validation below, which therefore judges the new
  // value.
  if (cargo.initial().is_block()) dep.var_put(xb::eval(cargo.initial(), {}));
  dep.display();
  if (dep.post_block.is_block()) {
    bool ok;
    {
      // The post block sees the dependant as the active GET; the inner scope puts the outer one
      // back before the statuses are touched.
      ActiveFor active(item);
      ok = xb::eval(dep.post_block, {dep.var_get(), Value(true)}).logical_or(true);
    }
    // A skipped field keeps its status, yet a failure of its block still counts against the
    // changed field.
    if (cargo.status() != kSkipped) {
      cargo.set_status(ok ? kValid : kInvalid);
      apply_status_colors(dep);
    }
    if (!ok && !failed) {
      failed = true;
      GetCargo::of(changed).set_error(cargo.error());
    }
    dep.display();
  }
}

void refresh(xb::Get& field, xb::Get& changed, bool& failed) {
  // Ends cycles. If A lists B and B lists A, then A refreshes B, B refreshes A once, and the
  // descent into A stops here. The stack holds just the current path, so a field reached by two
  // branches is refreshed twice.
  if (under_refresh(field)) return;
  Refreshing on_stack(field);
  const Value list = GetCargo::of(field).dependants();
  for (std::size_t i = 1; i <= length(list); ++i) {
    const Value r = xb::eval(element(list, i), {}).deref();
    if (is_say_item(r)) {
      const Window w(active_window());
      show_say_item(r, w.num(Window::kOriginRow), w.num(Window::kOriginCol));
    } else if (xb::Get* dep = xb::get_of(r)) {
      refresh_get(r, *dep, changed, failed);
      refresh(*dep, changed, failed);
    }
  }
}

}  // namespace

bool refresh_dependants(xb::Get& changed) {
  bool failed = false;
  refresh(changed, changed, failed);
  return !failed;
}

bool leave_field(FormRun& run, int index, xb::Get& g, int plan) {
  FormState& st = form_state();
  // The planned target is kept in the window while the blocks run and read back after validation,
  // so a target written there in the meantime is the one that counts.
  run.w.set_data_at(1, Value(plan));
  const bool bad_date = g.bad_date();
  // A bad date is not assigned, so the variable keeps its former value.
  if (!bad_date) {
    if (g.changed()) {
      st.updated = true;
      run.changed_in_visit = true;
      g.assign();
    }
    g.reset();
  }
  // A killed form leaves at once, without validation or a new status.
  if (st.kill) {
    run.w.set_data_at(1, Value(0));
    return true;
  }
  GetCargo cargo = GetCargo::of(g);
  bool valid = true;
  if (bad_date) {
    cargo.set_error(kBadDate);
    valid = false;
  } else if (g.post_block.is_block()) {
    // The flag is put back after the block, so nested work in the block cannot alter whether this
    // form counts as updated.
    const bool updated = st.updated;
    valid = xb::eval(g.post_block, {g.var_get(), Value(run.changed_in_visit)}).logical_or(true);
    st.updated = updated;
    set_insert_cursor();
    g.update_buffer();
  }
  // Dependants are refreshed even when the field's own block has refused the value, and a failing
  // dependant makes this field invalid too.
  if (run.changed_in_visit && !bad_date && !refresh_dependants(g)) valid = false;
  if (valid) {
    if (cargo.status() != kSkipped) {
      cargo.set_status(kValid);
      apply_status_colors(g);
    }
    g.display();
    return true;
  }
  cargo.set_status(kInvalid);
  apply_status_colors(g);
  g.display();
  const int planned = static_cast<int>(run.w.data_at(1).num_or(0));
  // The cursor is held when the move would stay here, end the form or was made with Enter. Leaving
  // field 3 for field 5 with another key is allowed, but the invalid status remains and stops a
  // normal end of the form later.
  if (planned == index || planned == 0 || run.last_key == xb::key::kEnter) {
    show_error(run, g, std::nullopt);
    return false;
  }
  // An unchanged field repeats its message just when the help row has been put back since the last
  // error.
  if (run.changed_in_visit || run.help_back) show_error(run, g, 1.0);
  return true;
}

}  // namespace ui::form
