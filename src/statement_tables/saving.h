// Saving the statement tables' records under the update-counter rule
// (framework/services/update_counter.h), with what each table adds to it:
//
//   table  parent record locked and compared   further lock during the save
//   grsd   none                                none
//   sitb   none                                copying a statement: the whole drdb file
//   grsi   the group's grsd record             the whole rndb file (the group's values go)
//   drdb   the statement's sitb record         none
//   corb   the statement's sitb record         none
//   rndb   the statement's sitb record         none
//
// The parent's counter is the one its look-up gave when the record was
// read; a parent whose counter changed since, or that is gone, abandons the
// save with the rule's message ("Modificari de alt utilizator. MODIFICARE
// ABANDONATA !" for an edit, "... ADAUGARE ABANDONATA !" for an add, whose
// appended record is deleted again). No parent is checked while its code is
// blank. An add is also abandoned when the key is there already, or when
// another station added the same key meanwhile. A deletion compares the
// record's own counter and deleted state, and the parent's when one is
// given ("Modificari de alt Utilizator. STERGERE ABANDONATA !"); it takes
// further locks by table:
//
//   grsd   the group's grsi record, deleted with the group
//   sitb   the whole rndb file (when open), then the whole drdb file; the
//          statement's row descriptions are deleted, last first, before it
//
// The caller adds its own steps in `more` (only its `checks`,
// `before_write` and `after_write` are taken): they run under all the
// locks above, the caller's after the table's.
//
// Every save runs on the table's open work area (which it makes current
// for the duration) and leaves the current work area as it was. A row
// description saved, added or deleted, and a statement deleted, empty the
// layout cache when it holds that statement.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/services/update_counter.h"

namespace statements {

// The parent of a record: its code and the counter read with it.
struct Parent {
  std::string code;
  int counter = 0;
};

// What the table adds to the rule. `copying`: a statement is being copied
// with its row descriptions (sitb only).
services::SaveSteps save_steps(std::string_view alias, const Parent& parent = {}, bool copying = false);

// The steps of a deletion of the table's current record.
services::SaveSteps delete_steps(std::string_view alias, const Parent& parent = {});

// An edit of the table's current record, read with `counter`.
services::SaveResult save_record(std::string_view alias, int counter, const std::function<void()>& write_fields,
                                 const Parent& parent = {}, const services::SaveSteps& more = {});
// An add of a record with `key` (the table's full key, padded).
services::SaveResult add_record(std::string_view alias, std::string_view key,
                                const std::function<void()>& write_fields, const Parent& parent = {},
                                bool copying = false, const services::SaveSteps& more = {});
// A deletion of the table's current record, read with `counter`.
services::SaveResult delete_record(std::string_view alias, int counter, const Parent& parent = {},
                                   const services::SaveSteps& more = {});

// Deletes the row descriptions of a statement from its last one backwards
// (drdb locked whole by the caller); gives the number deleted.
int delete_statement_rows(std::string_view statement);
// Deletes the values of every statement whose code begins with the group
// code (rndb locked whole by the caller); gives the number deleted.
int delete_group_values(std::string_view group);

}  // namespace statements
