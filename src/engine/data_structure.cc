/*
 * Turns field rows into the columns of a data table, forcing widths and decimals into range and
 * ending with a fixed NB_UPD column.
 */
#include "engine/data_structure.h"

#include <algorithm>

#include "engine/field_ids.h"
#include "xbase/blanks.h"

namespace engine {

xb::dbf::Field data_column(const FieldShape& field) {
  xb::dbf::Field c;
  c.name = field_column(field.id);
  switch (field.type) {
    case 'N': {
      c.type = 'N';
      c.length = std::clamp(field.width, 1, kMaxNumberWidth);
      // Leaves room for the point and one digit before it: width 5 allows 3 decimals, width 2
      // none.
      const int most = c.length >= 3 ? c.length - 2 : 0;
      c.decimals = std::clamp(field.decimals, 0, most);
      break;
    }
    case 'D':
      c.type = 'D';
      c.length = 8;
      break;
    case 'M':
      c.type = 'M';
      c.length = 10;
      break;
    default:
      c.type = 'C';
      c.length = std::clamp(field.width, 1, kMaxTextWidth);
      break;
  }
  return c;
}

std::vector<xb::dbf::Field> data_file_structure(const std::vector<FieldShape>& fields) {
  std::vector<xb::dbf::Field> out;
  out.reserve(fields.size() + 1);
  for (const FieldShape& f : fields) {
    // A row with a blank id gives no column.
    if (xb::trimmed(f.id).empty()) continue;
    out.push_back(data_column(f));
  }
  out.push_back({"NB_UPD", 'N', 3, 0, 0});
  return out;
}

}  // namespace engine
