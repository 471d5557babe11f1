// The data table of an engine file kept in step with its field catalog.
//
//   catalog_field_shapes(code): the file's live CMPS rows (the open "cmps"
//     catalog), in key order (COMP).
//   CMPS_BLDSTR(code, extra): the data table's structure from those rows
//     (data_structure.h), with a column for `extra` at the end when given.
//   CMPS_SALSTR(code, change): rewrites the data table to the fields of
//     `change` (the catalog as it will be once the row is written: the
//     caller writes and commits its row only after this succeeded). The
//     columns keep the table's present order (restructured_order): a
//     column that stays keeps its place, a renamed one too under its new
//     name, a new one goes right after the nearest field before it in
//     catalog (COMP) order. The table is opened exclusively with its indexes first, then rewritten
//     by the table layer's checked service (records in physical order with
//     their deletion flags and memos, copied by column name; a rename
//     carries the old column's values into the new one in the same pass),
//     its indexes rebuilt. A numeric column narrowed (width or decimals)
//     below a stored value is refused before anything is written. The file's
//     period field position (entry slot 5) is taken again and its
//     descriptor list reset. "" done; else the message to show, the table
//     as it was.
//   blank_field_column(code, id): the close of a field: every record's
//     value of the column set to the type's empty value, with the table
//     opened exclusively with its indexes; "" done (also when the table has
//     no such column), else the message, nothing changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_structure.h"
#include "xbase/table/dbf_format.h"

namespace engine {

std::vector<FieldShape> catalog_field_shapes(std::string_view code);

std::vector<xb::dbf::Field> CMPS_BLDSTR(std::string_view code, const std::optional<FieldShape>& extra = std::nullopt);

struct DataTableChange {
  std::vector<FieldShape> fields;  // after the change, in catalog order
  std::string renamed_from;        // a rename: old id ...
  std::string renamed_to;          // ... and new id (both without "S")
};

std::string CMPS_SALSTR(std::string_view code, const DataTableChange& change);

// The fields of `change` in the order the rewritten table takes, given the
// present table's column names in physical order.
std::vector<FieldShape> restructured_order(const std::vector<std::string>& columns, const DataTableChange& change);

std::string blank_field_column(std::string_view code, std::string_view id);

}  // namespace engine
