/*
 * Opens the tables that the current engine file needs beside itself, in two passes over one table
 * use. The first pass takes the related engine files, the second the tables named by references of
 * the open fields. Both skip aliases without a catalog slot and stop at the first failed open.
 * When all went well, the work area that was selected on entry is selected again.
 */
#include "engine/related_files.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/record_fields.h"
#include "framework/services/catalog.h"
#include "xbase/blanks.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace engine {
namespace {

using xb::Value;

// Catalog slots are looked up by lower-case alias, so a code "ST" is opened as "st".
std::string related_alias(std::string code) {
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return code;
}

// A value that is no array and an array of blanks both give an empty list; a caller that must tell
// them apart has to test the value itself.
std::vector<std::string> codes_of(const Value& list) {
  std::vector<std::string> codes;
  if (!list.is_array()) return codes;
  for (const Value& v : list.arr().items) {
    const std::string c = xb::trim(v.deref().str_or());
    if (!c.empty()) codes.push_back(c);
  }
  return codes;
}

bool listed(const std::vector<std::string>& codes, const std::string& code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The other engine files to open with the current one.
std::vector<std::string> related_codes() {
  const FileEntry self = current_entry();
  const std::string own = xb::trim(self.code());
  std::vector<std::string> codes = codes_of(self.open_with());
  // An array is the whole answer even when it is empty, so an empty list opens no related engine
  // file.
  if (self.open_with().is_array()) return codes;
  const bool export_file = !own.empty() && own[0] == 'E';
  for (int n = 1; n <= file_count(); ++n) {
    const FileEntry e = file_entry(n);
    const std::string code = xb::trim(e.code());
    if (code.empty() || code == own || code == "J_" || e.open_with().is_array()) continue;
    if (code[0] == 'E' && !export_file) continue;
    codes.push_back(code);
  }
  return codes;
}

}  // namespace

bool open_related_files(services::TableUse& use) {
  xb::table::WorkAreas& areas = xb::table::work_areas();
  const int was = areas.current_number();
  const std::vector<std::string> write_with = codes_of(current_entry().write_with());
  // Codes of the declared engine files, kept so that the second pass leaves them to the first.
  std::vector<std::string> engine_codes;
  for (int n = 1; n <= file_count(); ++n) engine_codes.push_back(xb::trim(file_entry(n).code()));
  for (const std::string& code : related_codes()) {
    const std::string alias = related_alias(code);
    if (services::slot_of(alias) == 0) continue;
    if (!use.open(Value(alias), listed(write_with, code) ? "W" : "R")) return false;
    if (xb::table::WorkArea* a = areas.find(alias)) a->go_top();
  }
  std::vector<std::string> opened;
  for (const FieldDescriptor& d : current_fields()) {
    if (!d.open() || d.reference_kind() != 'N') continue;
    const std::string alias = xb::trim(d.reference());
    std::string upper = alias;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (alias.empty() || listed(engine_codes, upper) || listed(opened, alias)) continue;
    // Noted before the slot is looked up, so a table without one is also considered only once.
    opened.push_back(alias);
    if (services::slot_of(related_alias(alias)) == 0) continue;
    if (!use.open(Value(alias), "S")) return false;
    // The registry is asked first, so a host that does not register PELDAVER is not held to the
    // check; a result that is not logical counts as a failure.
    if (related_alias(alias) == "cont" && xb::rt().registry->find("PELDAVER") &&
        !xb::call("PELDAVER", {}).logical_or(false)) {
      return false;
    }
  }
  areas.select(was);
  return true;
}

}  // namespace engine
