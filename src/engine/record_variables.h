// The field variables of the current engine file's record: one PRIVATE per
// field, named by its id (J_01 for column SJ_01), which forms, formulas and
// check formulas read and write. The batch passes and the record screens
// read and write them here, by the same rules:
//
//   reading     every field whose column the table has gets its column's
//               value (a closed field too, so formulas that name it see it);
//   writing     every open field's variable goes into its column; a closed
//               field's column is never written;
//   a missing   an open field whose column the table lacks is skipped with
//   column      "Cimpul " + id + " lipseste din fisier !", said when the
//               columns are found (once per pass; at each read or write of
//               a screen, which finds them each time);
//   a wrong     a variable of another type than its column keeps the column
//   type        as it is, with id + " - tip cimp # tip valoare"; a NIL one
//               (never set) keeps it silently;
//   a memo      is written only when its text changed (a write takes fresh
//               memo blocks);
//   too wide    a number wider than its field is kept as asterisks over the
//               whole width (what STR shows of it; the field reads back as
//               0), the record is written with the rest, and the fields are
//               named in "Valoare prea mare pentru cimp, marcat cu *: " +
//               ids (at once, or gathered by the caller and said once);
//   unchanged   a variable that still holds what its column reads as is not
//               put again. So a column marked with asterisks stays marked
//               while its variable keeps the 0 it was read as (the same 0:
//               the column's width and decimals); a value given to it (a
//               formula's result, a number typed, a 0 assigned) replaces
//               the mark.
//
// What differs between callers is in RecordWrite: the batch adds 1 to
// NB_UPD with every write (after 999 comes 0), so a workstation that read
// the record before cannot save over the batch's values without noticing;
// a screen leaves the counter to its save, which sets it under the record
// lock from the counter it read.
//
// A pass over many records finds the fields' columns once (RecordColumns)
// and reads and writes with them; they are found again when the file's
// descriptors are no longer the ones they were found for. The variables'
// cells are found once too, while the frame that declared them is the
// innermost one and holds them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "xbase/table/workarea.h"
#include "xbase/variables.h"

namespace engine {

struct RecordWrite {
  bool bump_counter = true;
  // Where the fields whose numbers were too wide are gathered (DBF column
  // names, a name once); null: said at once.
  std::vector<std::string>* too_wide = nullptr;
};

// The rules of a record screen's write (SAL_WRITE in a save).
inline RecordWrite screen_record_write() { return RecordWrite{false, nullptr}; }

// Declares the variables of the current file's fields in `frame` (empty).
void declare_record_variables(xb::PrivateFrame& frame);
// Every variable at its field's empty value (blanks of the width, 0, the
// empty date, .F.).
void empty_record_variables();
void read_record_variables(xb::table::WorkArea& area);
void write_record_variables(xb::table::WorkArea& area, const RecordWrite& how = {});

// The current file's fields and their columns in one table.
struct RecordColumns {
  struct Field {
    std::string id;        // as the descriptor has it (padded)
    std::string variable;  // the id trimmed
    int column = -1;       // -1 when the table lacks it
    bool open = false;
    char type = ' ';  // the column's DBF type
    std::shared_ptr<xb::Value> cell;  // the variable, once found
  };
  xb::ArrayPtr list;  // the descriptors they were found for
  std::vector<Field> fields;
  std::size_t cells_depth = 0;  // the variables' frame depth when their cells were found; 0 none
  int counter = -1;             // NB_UPD's column, -1 when the table has none
};
// Says the open fields whose columns are missing.
RecordColumns record_columns(xb::table::WorkArea& area);
void read_record_variables(xb::table::WorkArea& area, RecordColumns& columns);
void write_record_variables(xb::table::WorkArea& area, RecordColumns& columns, const RecordWrite& how = {});
// The same, for a run that found `columns` itself and changes no descriptor
// while it lasts (a text import): they are not checked again at each record.
void write_record_variables_of_run(xb::table::WorkArea& area, RecordColumns& columns, const RecordWrite& how);

// Puts `value` into column `column` of the current record; a number wider
// than its field is kept as asterisks over the whole width (what STR shows
// of it; the field reads back as 0): false then. Its column name is added
// once to `too_wide`.
bool put_column_value(xb::table::WorkArea& area, int column, const xb::Value& value,
                      std::vector<std::string>& too_wide);

// True when column `column` of the current record holds the mark of a
// number too wide for it: asterisks over its whole width.
bool too_wide_marked(xb::table::WorkArea& area, int column);
// Puts that mark into column `column`; its column name is added once to
// `too_wide`.
void put_too_wide_mark(xb::table::WorkArea& area, int column, std::vector<std::string>& too_wide);

// A variable given a number its source holds marked with asterisks (read as
// 0): while it holds that very 0 (its width and decimals too), its field is
// written as the mark. The notes go when record variables are read again.
void note_marked_value(const std::string& variable, const xb::Value& value);
bool marked_value_noted(const std::string& variable, const xb::Value& value);

// The message naming the fields whose numbers were kept as asterisks ("" for
// none): their DBF column names, the field id without the leading "S".
std::string too_wide_message(const std::vector<std::string>& columns);

// NB_UPD + 1 on the current record where the table has it (999 -> 0); the
// second form with its column found before (-1: none).
void bump_update_counter(xb::table::WorkArea& area);
void bump_update_counter(xb::table::WorkArea& area, int counter);

}  // namespace engine
