/*
 * Reaches the form state kept in the runtime, and keeps the outer form's part of it while an inner
 * form runs.
 */
#include "framework/ui/form/state.h"

#include "xbase/runtime.h"

namespace ui::form {

FormState& form_state() { return xb::rt().state<FormState>(); }

xb::Get* active_get() { return xb::get_of(form_state().active_get); }

ReadFrame::ReadFrame() {
  const FormState& st = form_state();
  active_get_ = st.active_get;
  first_ = st.first;
  last_ = st.last;
  read_var_ = st.read_var;
}

ReadFrame::~ReadFrame() {
  FormState& st = form_state();
  // Cleared rather than restored, so that a kill meant for the inner form does not end the outer
  // one.
  st.kill = false;
  st.active_get = active_get_;
  st.first = first_;
  st.last = last_;
  st.read_var = read_var_;
}

}  // namespace ui::form
