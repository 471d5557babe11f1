// The field variables of a record operation on the current engine file:
// one PRIVATE variable per field descriptor, named by the field's id
// (J_02A for the column SJ_02A), which forms, formulas and check formulas
// read and write, beside the operation's own PRIVATE variables (X_OPER,
// SAL_NB_UPD, X_SUBOPER, X_MESERR, XM_1..XM_3, XM_10, GETV).
//
//   init_fields    SAL_INIT: every field its type's empty value (blanks of
//                  its width for C, T, F; "" for a memo; 0; an empty date),
//                  the counter 0, then the initial-value formulas;
//   read_fields    SAL_READ: the current record into the variables, read
//                  again until NB_UPD is the same before and after;
//   write_fields   SAL_WRITE: the variables into the current record (NB_UPD
//                  is the save's);
//   copy_carried   SAL_COPY: the fields screen n marks "C", from the current
//                  record.
// Reading and writing follow the batch's rules (record_variables.h): closed
// fields never written, a missing column named, a value of another type
// refused, a memo written only when changed, a number too wide kept as
// asterisks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/field_descriptor.h"
#include "xbase/variables.h"

namespace engine {

// The descriptors of the current file (loaded when needed); empty when
// they cannot be loaded.
std::vector<FieldDescriptor> current_fields();

class RecordFrame {
 public:
  explicit RecordFrame(std::string_view operation);
  RecordFrame(const RecordFrame&) = delete;
  RecordFrame& operator=(const RecordFrame&) = delete;

 private:
  xb::PrivateFrame frame_;
};

// SAL_NB_UPD as a number.
int record_counter_read();

void init_fields();
void read_fields();
void write_fields();
void copy_carried(int screen);

// The field's variable (its empty value: empty_field_value).
xb::Value field_value(const FieldDescriptor& d);

}  // namespace engine
