// The module state of the form layer, one per runtime
// (xb::rt().state<FormState>()): the updated flag, the format block, the
// kill flag, the active GET, the first and last editable field of the
// running form, the name of the field being read, and the fields under
// dependent refresh. The form help index remembers its page in the window
// layer's help pages (kind "form").
//
// Forms nest (a validation or F1 block may run another form): each H_READ
// keeps the outer form's part in a ReadFrame and puts it back on every way
// out, normal or not.
#pragma once

#include <string>
#include <vector>

#include "xbase/term/get.h"
#include "xbase/value.h"

namespace ui::form {

struct FormState {
  bool updated = false;      // UPDATED(): a field changed in the form that ran last
  xb::Value format_block;    // __SETFORMAT: run as each form starts
  bool kill = false;         // __KILLREAD: the running form ends as abandoned
  xb::Value active_get;      // GETACTIVE(): the GET being edited (NIL: none)
  int first = 0, last = 0;   // first and last editable field of the running form
  std::string read_var;      // READVAR(): the name of the field being read
  std::vector<const xb::Get*> refreshing;  // fields whose dependants are being refreshed
};

FormState& form_state();

// The Get of the active GET, or nullptr.
xb::Get* active_get();

// Keeps the outer form's active GET, first and last field and field name
// for the life of an inner form's run.
class ReadFrame {
 public:
  ReadFrame();
  ~ReadFrame();
  ReadFrame(const ReadFrame&) = delete;
  ReadFrame& operator=(const ReadFrame&) = delete;

 private:
  xb::Value active_get_;
  int first_, last_;
  std::string read_var_;
};

}  // namespace ui::form
