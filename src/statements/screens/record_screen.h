// The record screens of the statement tables (groups, initialisations,
// statements, row descriptions, values, correlations) all follow one
// pattern, kept here so that none of them builds its own:
//
//   1. `RecordScreen` declares the PRIVATE edit buffer of one table, one
//      variable per field named <TABLE>_<FIELD> (a numbered field family
//      CP01..CP15 becomes one array variable <TABLE>_CP), plus X_OPER set
//      to the operation letter, and runs the access test of that operation
//      (X_ACCESTEST); `allowed()` tells whether the screen may go on.
//   2. `blank()` fills the buffer with the empty value of each field (blanks
//      of the field's width, empty dates, 0, false) and counter 0; `read()`
//      copies the table's current record into it with the stable read of
//      the update-counter rule (services::read_stable) and keeps the counter
//      in <TABLE>_NB_UPD.
//   3. Forms, the paging viewer, the entry dispatch and the add from a
//      browse are the common ones of framework/ui/form/record_pages.h,
//      named here too.
//   4. Every save goes through statements::save_record / add_record /
//      delete_record (tables/saving.h): `save`, `add` and `remove` write the
//      buffer with `write()` and, after a success, set the buffer's counter
//      to the value written (next_counter of the one read; 0 after an add),
//      so saving twice in one screen never meets a false conflict.
//
// The buffer lives as long as the RecordScreen; it is meant to be the
// screen routine's local object.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/services/update_counter.h"
#include "framework/ui/form/record_pages.h"
#include "statement_tables/saving.h"
#include "xbase/value.h"
#include "xbase/variables.h"

namespace statements::screens {

using ui::form::browse_skip;
using ui::form::BrowsedAdd;
using ui::form::confirm_delete;
using ui::form::element_block;
using ui::form::EntryOperations;
using ui::form::field_status;
using ui::form::FormItems;
using ui::form::keep_position;
using ui::form::run_entry;
using ui::form::title_prefix;
using ui::form::variable_block;
using ui::form::view_pages;

class RecordScreen {
 public:
  // The buffer of the table `alias` (open), declared PRIVATE; X_OPER set.
  RecordScreen(std::string_view alias, std::string_view operation);

  // X_ACCESTEST of the operation, run once by the constructor.
  bool allowed() const { return allowed_; }
  const std::string& operation() const { return operation_; }
  void set_operation(std::string_view operation);

  // The variable of a field (or field family): "GRSD_" + "DENUMIRE".
  std::string variable(std::string_view field) const;
  xb::Value get(std::string_view field) const;
  void set(std::string_view field, xb::Value value);
  int counter() const;

  void blank();
  // The stable read of the table's current record into the buffer.
  int read();
  // Puts the buffer into the table's current record (the save's write).
  void write() const;

  // The saves of tables/saving.h with the buffer; `before_write` fields may
  // be changed by `more`.
  services::SaveResult save(const Parent& parent = {}, const services::SaveSteps& more = {});
  services::SaveResult add(std::string_view key, const Parent& parent = {}, bool copying = false,
                           const services::SaveSteps& more = {});
  services::SaveResult remove(const Parent& parent = {}, const services::SaveSteps& more = {});

 private:
  struct Field {
    std::string name;    // the DBF field, or the family prefix
    std::string var;
    int count = 0;       // a family of fields name01..nameNN
    int width = 0;
    char type = 'C';
  };
  const Field* find(std::string_view field) const;

  std::string alias_;
  std::string table_;  // upper case
  std::string operation_;
  std::vector<Field> fields_;
  xb::PrivateFrame frame_;
  bool allowed_ = false;
};

}  // namespace statements::screens
