// The field variables of the current engine file's record for batch work:
// one PRIVATE per field, named by its id (J_01 for column SJ_01), as the
// calculation reads them.
//
// Writing a record back puts every open field's variable into its column
// and, where the table has NB_UPD, adds 1 to it (after 999 comes 0), so a
// workstation that read the record before cannot save over the batch's
// values without noticing.
//
// A pass over many records finds the fields' columns once (RecordColumns)
// and reads and writes with them; they are found again when the file's
// descriptors are no longer the ones they were found for.
#pragma once

#include <string>
#include <vector>

#include "xbase/table/workarea.h"
#include "xbase/variables.h"

namespace engine {

// Declares the variables of the current file's fields in `frame` (empty).
void declare_record_variables(xb::PrivateFrame& frame);
// Every variable at its field's empty value (blanks of the width, 0, the
// empty date, .F.).
void empty_record_variables();
void read_record_variables(xb::table::WorkArea& area);
void write_record_variables(xb::table::WorkArea& area);

// The current file's fields and their columns in one table.
struct RecordColumns {
  struct Field {
    std::string variable;  // the id trimmed
    int column = -1;       // -1 when the table lacks it
    bool open = false;
  };
  xb::ArrayPtr list;  // the descriptors they were found for
  std::vector<Field> fields;
};
RecordColumns record_columns(xb::table::WorkArea& area);
void read_record_variables(xb::table::WorkArea& area, RecordColumns& columns);
void write_record_variables(xb::table::WorkArea& area, RecordColumns& columns);

// NB_UPD + 1 on the current record where the table has it (999 -> 0).
void bump_update_counter(xb::table::WorkArea& area);

}  // namespace engine
