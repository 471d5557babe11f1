// DRDB_GETS: the form of a row description ("RIND TITLU" or "RIND DATE"
// after the operation word), over the PRIVATE buffer of row_buffer.h, with
// every field's validation, the field states of the operation, the F1
// helps, and on data rows F2 (column 1's formula into another column).
//
// The caller declares and fills the buffer (to_variables) and has "drdb",
// "sitb" and "grsd" open; validations look rows up and put "drdb" back on
// the record it stood on. SITB_DENUM and SITB_NB_UPD (PRIVATE, declared by
// the caller) take the statement's name and counter whenever the statement
// code is validated: the counter is the parent's for the save.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "statements/screens/row_buffer.h"
#include "xbase/value.h"

namespace statements::rows {

struct RowFormSetup {
  char op = 'V';                // V view, E edit, A add, D delete
  bool statement_fixed = true;  // the statement code cannot be entered
  bool copy = false;            // an add that starts from another row
  std::string own_key;          // edit: the key the row was read with
};

// The group's non-empty period names (from "grsd"; none when the group is
// not there).
std::vector<std::string> group_periods(std::string_view statement);

// The rows of a statement in key order (from "drdb", left where it stood).
std::vector<RowKey> statement_rows(std::string_view statement);

struct RowFormFields;

// The form over the buffer as it stands when the form is made (its type,
// its statement's group). It must outlive every run of its window.
class RowForm {
 public:
  explicit RowForm(const RowFormSetup& setup);
  ~RowForm();
  RowForm(const RowForm&) = delete;
  RowForm& operator=(const RowForm&) = delete;

  // The form window (kind "g"), not yet shown.
  const xb::Value& window() const { return window_; }

  // Edit and add: runs the form until it is accepted with a valid title
  // row, or abandoned (false). The buffer variables hold what was typed,
  // a data row's columns filled by its flag.
  bool edit();

 private:
  std::unique_ptr<RowFormFields> fields_;
  xb::Value window_;
};

// The title of the form: the operation word + "RIND TITLU" or "RIND DATE".
std::string row_form_title(char op, char type);

}  // namespace statements::rows
