// GetCargo: the seven-slot record every GET of a form carries in its cargo,
// seen through named accessors (the record is shared: stored expressions
// read and change it in place).
//
//   1 help-row text while the field is edited (no mouse)
//   2 F1 block: the field's value help; empty = none
//   3 error text shown while the field is invalid (validators set it)
//   4 status: 1 not filled, 2 invalid, 3 valid, 4 skipped (read-only)
//   5 blind: the field is shown as blanks in the BLIND colour
//   6 dependants: blocks giving say items or GETs to refresh after a change
//   7 initial-value block: its value is put into the field when the form
//     is created and when the field is refreshed
//
// A GET built without such a record (GETNEW from a stored expression) or
// with a shorter one gets the missing slots with their defaults: no help
// text, no F1 block, no error text, status 3, not blind, no dependants, no
// initial-value block.
#pragma once

#include <string>

#include "xbase/record_view.h"
#include "xbase/term/get.h"

namespace ui::form {

enum Status : int { kNotFilled = 1, kInvalid = 2, kValid = 3, kSkipped = 4 };

class GetCargo : public xb::RecordView {
 public:
  using RecordView::RecordView;
  static constexpr std::size_t kSlots = 7;

  // The GET's cargo, completed in place with the defaults (a new record
  // when the cargo is not an array).
  static GetCargo of(xb::Get& get);
  // A new record: help text, F1 block, status, blind flag.
  static GetCargo make(std::string help, xb::Value f1_block, int status, bool blind = false);

  std::string help() const { return text(1); }
  const xb::Value& f1_block() const { return slot(2); }
  void set_f1_block(xb::Value b) { set(2, std::move(b)); }
  std::string error() const { return text(3); }
  void set_error(std::string s) { set(3, xb::Value(std::move(s))); }
  int status() const { return slot(4).is_number() ? static_cast<int>(number(4)) : kValid; }
  void set_status(int s) { set(4, xb::Value(s)); }
  bool blind() const { return flag(5); }
  xb::Value dependants() const { return slot(6); }
  const xb::Value& initial() const { return slot(7); }
  void set_initial(xb::Value b) { set(7, std::move(b)); }
};

}  // namespace ui::form
