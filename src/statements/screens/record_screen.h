// The record screens of the statement tables (groups, initialisations,
// statements, row descriptions, values, correlations) all follow one
// pattern, kept here so that none of them builds its own:
//
//   1. `RecordScreen` (a ui::form::RecordBuffer) declares the PRIVATE edit
//      buffer of one table, one variable per field named <TABLE>_<FIELD>
//      (a numbered field family CP01..CP15 becomes one array variable
//      <TABLE>_CP), plus X_OPER set to the operation letter, and runs the
//      access test of that operation (X_ACCESTEST); `allowed()` tells
//      whether the screen may go on.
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

#include <string_view>

#include "framework/services/update_counter.h"
#include "framework/ui/form/record_buffer.h"
#include "framework/ui/form/record_pages.h"
#include "statement_tables/saving.h"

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

// The buffer of ui::form::RecordBuffer with its field families, saved
// through the statement tables' own rules.
class RecordScreen : public ui::form::RecordBuffer {
 public:
  // The buffer of the table `alias` (open), declared PRIVATE; X_OPER set.
  RecordScreen(std::string_view alias, std::string_view operation) : RecordBuffer(alias, operation, true) {}

  // The saves of tables/saving.h with the buffer; `before_write` fields may
  // be changed by `more`.
  services::SaveResult save(const Parent& parent = {}, const services::SaveSteps& more = {});
  services::SaveResult add(std::string_view key, const Parent& parent = {}, bool copying = false,
                           const services::SaveSteps& more = {});
  services::SaveResult remove(const Parent& parent = {}, const services::SaveSteps& more = {});
};

}  // namespace statements::screens
