// The fields a list of the current engine file prints: the open fields
// whose list mark for the list number (1-15) is not blank, in catalog
// order, with their mark and the position of their column in the data
// table (-1 when the table lacks it). List numbers above 15 have no marks.
// Also what every list kind shares: the prepared list, the texts: the period name and a field's
// value as the list shows it.
#pragma once

#include <string>
#include <vector>

#include "engine/field_descriptor.h"
#include "print/print_object.h"
#include "xbase/value.h"

namespace xb::table {
class WorkArea;
}

namespace engine {

// A list ready for the list driver: its print object and body.
struct PreparedList {
  print::PrintObject object;
  xb::Value body;  // NIL: the standard report; else a block given the object
};

struct ListField {
  FieldDescriptor field;
  char mark = ' ';
  int column = -1;
};

// Loads the descriptors when needed; empty when they cannot be loaded.
std::vector<ListField> list_fields(int list_number);

// The trimmed NUMEPERIOADA ("" when it is not declared).
std::string list_period_name();

// The field's value in the engine file's current record (the empty value
// of its type when the table lacks the column).
xb::Value list_field_value(xb::table::WorkArea& area, const ListField& f);

// The value formatted with the field's entry picture, trimmed.
std::string list_key_text(const FieldDescriptor& field, const xb::Value& value);

}  // namespace engine
