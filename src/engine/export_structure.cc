/*
 * Turns the exported fields into dbf columns, deriving each column name from the field's label.
 * The first blank or repeated name stops the work and returns a problem text with no columns, so a
 * partial layout never gets out.
 */
#include "engine/export_structure.h"

#include <cctype>
#include <set>

#include "formula/export_names.h"
#include "xbase/blanks.h"

namespace engine {

DbfExportLayout dbf_export_layout(const std::vector<ExportedField>& fields) {
  DbfExportLayout out;
  std::set<std::string> taken;
  for (const ExportedField& f : fields) {
    const std::string label = xb::trim(f.name);
    if (label.empty()) {
      out.problem = f.id + " denumire cimp vid !";
      out.fields.clear();
      return out;
    }
    xb::dbf::Field field;
    field.name = formula::FLDNAMETRAN(label);
    for (char& c : field.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Names are compared after translation and upper-casing, so different labels can still
    // collide.
    if (!taken.insert(field.name).second) {
      out.problem = f.id + " denumire cimp duplicata !";
      out.fields.clear();
      return out;
    }
    const auto sized = [&field](char type, int length, int decimals) {
      field.type = type;
      field.length = length;
      field.decimals = decimals;
    };
    // Dates, memos and logicals have fixed dbf lengths; only numbers keep decimals.
    switch (f.type) {
      case 'D': sized('D', 8, 0); break;
      case 'M': sized('M', 10, 0); break;
      case 'L': sized('L', 1, 0); break;
      case 'N': sized('N', f.width, f.decimals); break;
      default: sized('C', f.width, 0); break;
    }
    out.fields.push_back(field);
  }
  return out;
}

}  // namespace engine
