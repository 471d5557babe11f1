// The form layer's routines for stored expressions, and the form-control
// functions that validation blocks call (GETACTIVE, UPDATED, READVAR,
// __KILLREAD, __SETFORMAT; READEXIT and READINSERT are the runtime's).
#include "framework/ui/form/form.h"
#include "framework/ui/form/items.h"
#include "framework/ui/form/state.h"
#include "framework/ui/form/supplementary_fields.h"
#include "framework/ui/form/validators.h"
#include "xbase/names.h"

namespace ui::form {

namespace {

using xb::Args;

void register_forms(xb::Registry& r) {
  r.add("H_NEWGETWINDOW", [](Args& a) {
    return H_NEWGETWINDOW(a.str(0), a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
  });
  r.add("H_READ", [](Args& a) { return H_READ(a[0]); });
  r.add("H_SETGETSTATUS", [](Args& a) { return H_SETGETSTATUS(a[0], a[1], a.logical(2), a.logical(3)); });
  r.add("H_SETNEXTGET", [](Args& a) { return H_SETNEXTGET(a[0]); });
  r.add("GET_MOVE_RC", [](Args& a) {
    return Value(GET_MOVE_RC(a[0], static_cast<int>(a.integer(1)), static_cast<int>(a.integer(2))));
  });
  // Gives its argument back unchanged, and is the one routine here registered as pure.
  r.add("H__", [](Args& a) { return a[0]; }, xb::Purity::Pure);
}

void register_controls(xb::Registry& r) {
  // Returns the active GET as it was before the call, even when the call replaces it. An argument
  // that holds no GET is ignored, so NIL cannot clear the active one.
  r.add("GETACTIVE", [](Args& a) {
    FormState& st = form_state();
    const Value before = st.active_get;
    if (a.count() > 0 && xb::get_of(a[0])) st.active_get = a[0];
    return before;
  });
  r.add("UPDATED", [](Args&) { return Value(form_state().updated); });
  // The name is upper-cased on the way out; the state keeps it as it was set.
  r.add("READVAR", [](Args&) { return Value(xb::upper_name(form_state().read_var)); });
  // Only raises the flag. The running form has to notice it, so the block that called this goes on
  // to its end first.
  r.add("__KILLREAD", [](Args&) {
    form_state().kill = true;
    return Value();
  });
  // Anything but a block, a missing value included, removes the format block.
  r.add("__SETFORMAT", [](Args& a) {
    form_state().format_block = a[0].is_block() ? a[0] : Value();
    return Value();
  });
}

void register_validators(xb::Registry& r) {
  // The second argument tells the validator whether a value was passed at all, which the value
  // alone would not show; H_VALNAME gets the same.
  r.add("H_VALDATE", [](Args& a) { return Value(H_VALDATE(a[0], a.has(0))); });
  r.add("H_VALRANGE", [](Args& a) { return Value(H_VALRANGE(a[0], a[1])); });
  r.add("H_VALNAME", [](Args& a) { return Value(H_VALNAME(a[0], a.has(0))); });
  r.add("H_VALID", [](Args& a) { return Value(H_VALID(a.logical(0), a.str(1))); });
}

}  // namespace

// Called with the registry that is to hold the routines; the supplementary-field functions are
// added through their own registration.
void register_form_functions(xb::Registry& r) {
  register_forms(r);
  register_controls(r);
  register_validators(r);
  register_supplementary_functions(r);
}

}  // namespace ui::form
