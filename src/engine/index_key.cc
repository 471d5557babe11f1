/*
 * Builds an index key text by wrapping each field's column according to its type, so that numbers
 * and dates can be joined with text.
 */
#include "engine/index_key.h"

#include "engine/field_ids.h"

namespace engine {

namespace {

// Pads on the left to two positions: 8 gives " 8", 12 stays "12".
std::string index_key_number(int n) {
  std::string s = std::to_string(n);
  if (s.size() < 2) s.insert(0, 2 - s.size(), ' ');
  return s;
}

}  // namespace

std::string index_key_text(const std::vector<FieldDescriptor>& fields) {
  std::string key;
  for (const FieldDescriptor& d : fields) {
    const std::string column = field_column(d.id());
    key += "+";
    if (d.type() == 'N')
      key.append("STR(").append(column).append(",").append(index_key_number(d.width())).append(",")
          .append(index_key_number(d.decimals())).append(")");
    else if (d.type() == 'D')
      key.append("DTOS(").append(column).append(")");
    else
      key += column;
  }
  // Drops the "+" written before the first part; no fields give an empty key.
  if (!key.empty()) key.erase(0, 1);
  return key;
}

}  // namespace engine
