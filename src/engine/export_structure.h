// The structure of a DBF written by an export: one field per exported field
// of the export file, in catalog order.
//
// Name: the field's DENUM through FLDNAMETRAN (runs of other characters than
// letters and digits become "_", cut to 10), upper case. Type and size: D
// 8.0, M 10.0, L 1.0, T and F as C, others the field's width and decimals.
// An empty DENUM gives "<id> denumire cimp vid !"; two names equal after the
// cut give "<id> denumire cimp duplicata !" (the table would be ambiguous).
#pragma once

#include <string>
#include <vector>

#include "xbase/table/dbf_format.h"

namespace engine {

struct ExportedField {
  std::string id;        // trimmed
  std::string name;      // DENUM
  char type = 'C';
  int width = 0;
  int decimals = 0;
};

struct DbfExportLayout {
  std::vector<xb::dbf::Field> fields;
  std::string problem;  // "" when the layout can be written
};

DbfExportLayout dbf_export_layout(const std::vector<ExportedField>& fields);

}  // namespace engine
