/*
 * Deletes a statement from the open package tables, and rewrites the package files without their
 * deleted records. Deletion first collects record numbers in a scan and then marks those records,
 * which later scans skip. Reorganisation takes one part at a time: its live records are sorted in
 * memory, copied to a temporary table and renamed over the old file. It stops at the first part
 * that fails, and the parts before it stay reorganised.
 */
#include "linux/package_entries.h"

#include <algorithm>
#include <vector>

#include "linux/package_check.h"
#include "linux/package_files.h"
#include "linux/record_copy.h"
#include "linux/table_area.h"
#include "xbase/blanks.h"
#include "xbase/error.h"
#include "xbase/filesystem.h"
#include "xbase/runtime.h"
#include "xbase/table/dbf.h"

namespace utility {

namespace {

using xb::table::WorkArea;

// A field the table does not have reads as empty text, the same as a blank one.
std::string entry_text(WorkArea& t, const char* field) {
  const int i = t.field_index(field);
  return i < 0 ? std::string() : xb::trim(t.get(i).str_or());
}

std::vector<std::uint32_t> entries_where(WorkArea& t, const char* field, const std::string& code, bool prefix) {
  std::vector<std::uint32_t> found;
  for (t.go_top(); !t.eof(); t.skip(1)) {
    if (t.deleted()) continue;
    const std::string v = entry_text(t, field);
    // With prefix set, code "A" matches "A1" and "A27"; without it, only a value that is exactly
    // "A" once trimmed.
    if (prefix ? v.rfind(code, 0) == 0 : v == code) found.push_back(t.recno());
  }
  return found;
}

void delete_entries(WorkArea& t, const std::vector<std::uint32_t>& records) {
  for (std::uint32_t r : records) {
    t.go_to(r);
    t.remove();
  }
  t.commit();
}

// The key a part's records are sorted on.
std::string sort_key(WorkArea& t, char part) {
  // Raw contents keep their padding, so the two codes compare column by column. Trimmed, "A1" +
  // "23" and "A12" + "3" would both give "A123" and mix the rows of two statements.
  const std::string raw_first(t.raw(t.field_index(part == 'G' || part == 'S' ? "COD" : "CODS")));
  if (part == 'G' || part == 'S') return raw_first;
  return raw_first + std::string(t.raw(t.field_index(part == 'R' ? "CODR" : "CODC")));
}

bool reorganise_part(const std::string& dir, const std::string& name, char part, const std::string& station) {
  const std::string file = find_package_file(dir, name, part);
  if (file.empty()) return false;
  // The temporary file sits beside the package file, so the rename stays within one directory. The
  // last three parts share one temporary name, which works because each is renamed or removed
  // before the next begins.
  const std::string temp =
      dir + "/" + xb::trim(name) + station + (part == 'G' ? "_GRP.DBF" : "_SIT.DBF");
  xb::FileSystem& fs = xb::rt().fs();
  bool written = false;
  try {
    TableArea from(file, "PKREORG", true, true);
    if (!from.open()) return false;
    WorkArea& source = from.table();
    std::vector<std::pair<std::string, std::uint32_t>> order;
    for (source.go_top(); !source.eof(); source.skip(1)) {
      if (!source.deleted()) order.emplace_back(sort_key(source, part), source.recno());
    }
    // Stable, so records with equal keys keep their order from the old file.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!xb::table::create_table(temp, source.fields())) return false;
    TableArea to(temp, "PKSORTED", true);
    if (!to.open()) {
      fs.unlink(temp);
      return false;
    }
    const FieldCopyPlan plan = plan_field_copy(source, to.table());
    for (const auto& entry : order) X_APPEND(to.table(), source, plan, entry.second);
    to.table().commit();
    // Both tables are closed before the rename below, and written becomes true only after that; an
    // exception on the way leaves it false.
    to.close();
    from.close();
    written = true;
  } catch (const xb::ErrorException&) {
    written = false;
  }
  const bool replaced = written && fs.rename(temp, file) == 0;
  if (!replaced) fs.unlink(temp);
  // The new file's intent log goes with it, and the old file's must not be
  // applied to the new one.
  fs.unlink(temp.substr(0, temp.size() - 4) + ".DBJ");
  // Only after a replacement: a package file that was kept also keeps its own log.
  if (replaced) fs.unlink(file.substr(0, file.size() - 4) + ".DBJ");
  return replaced;
}

}  // namespace

std::optional<std::string> delete_from_package(const StatementSide& package, const std::string& name,
                                               const std::string& code_in) {
  const std::string code = xb::trim(code_in);
  const std::string group = code.substr(0, 1);
  WorkArea& groups = *package[0];
  WorkArea& statements = *package[1];
  const std::vector<std::uint32_t> group_rows = entries_where(groups, "COD", group, false);
  if (group_rows.empty()) return "Fisierul B_" + xb::trim(name) + "_G.DBF distrus";
  const std::vector<std::uint32_t> statement = entries_where(statements, "COD", code, false);
  // Counted before anything is deleted. With A1 and A2 live, deleting A1 compares 2 <= 1 and the
  // group row stays; deleting A2 afterwards compares 1 <= 1 and the row goes too.
  const bool last_of_group = entries_where(statements, "COD", group, true).size() <= statement.size();
  delete_entries(statements, statement);
  if (last_of_group) delete_entries(groups, group_rows);
  delete_entries(*package[2], entries_where(*package[2], "CODS", code, false));
  delete_entries(*package[3], entries_where(*package[3], "CODS", code, false));
  return std::nullopt;
}

std::optional<std::string> reorganise_package(const std::string& dir, const std::string& name,
                                              const std::string& station) {
  // Table errors must arrive as exceptions, or the catch in reorganise_part would not see them.
  QuietTableErrors quiet;
  for (char part : kPackageParts) {
    if (!reorganise_part(dir, name, part, station)) {
      return "Reorganizarea nu s-a efectuat pentru " + package_file_name(name, part) + " !";
    }
  }
  return std::nullopt;
}

}  // namespace utility
