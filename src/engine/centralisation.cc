/*
 * Condenses an engine file's table by the marks of a list definition: rows that agree in the key
 * columns become one row holding totals or first values. centralise checks the definition,
 * collects the marked columns, obtains the table exclusively, puts a copy beside it and has
 * rewrite_table call centralisation_fill to write the new rows. A table that was shared is opened
 * shared again afterwards. An unknown file, an undefined list or a list without key columns leaves
 * the table as it is, while failures to open or rewrite go to H_END.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/field_ids.h"
#include "engine/file_totals.h"
#include "engine/list_totals.h"
#include "engine/record_variables.h"
#include "framework/services/end.h"
#include "framework/services/station.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "xbase/blanks.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_rewrite.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// `column` is the position in the source table; the position in the target is looked up by name
// when a row is written.
struct CentralColumn {
  int column = -1;
  bool key = false;
  Accumulator total;  // kind None: the group's first value
};

// Only the key and the record number are held in memory and sorted; the values are read again by
// going back to the record.
struct CentralRecord {
  std::string key;
  std::uint32_t recno = 0;
};

// The copy of the original kept beside it: MEXP_<station>.DBF and .DBT.
void centralisation_keep_copy(const std::string& table) {
  const fs::path dbf(table);
  const fs::path copy = dbf.parent_path() / ("MEXP_" + xb::trim(services::H_STATID()));
  std::error_code ec;
  // Earlier copies go first: otherwise a table without a memo file would end up with an old .DBT
  // beside its new .DBF.
  for (const char* ext : {".DBF", ".DBT", ".NTX"}) fs::remove(fs::path(copy.string() + ext), ec);
  fs::copy_file(dbf, fs::path(copy.string() + ".DBF"), fs::copy_options::overwrite_existing, ec);
  // Both spellings are tried for file systems that distinguish case. Elsewhere the two name the
  // same file and the second pass merely overwrites the first copy.
  for (const char* ext : {".DBT", ".dbt"}) {
    fs::path memo = dbf;
    memo.replace_extension(ext);
    if (fs::exists(memo, ec)) fs::copy_file(memo, fs::path(copy.string() + ".DBT"), fs::copy_options::overwrite_existing, ec);
  }
}

// The index file of an order as it is on disk (names compare without case).
std::string centralisation_index_path(const fs::path& dir, const std::string& order) {
  // Only the names found on disk are put in upper case, so the order's name must already be in
  // upper case to match.
  std::string wanted = order + ".NTX";
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (name == wanted) return e.path().string();
  }
  // Reached when no file matches or the directory cannot be read.
  return (dir / wanted).string();
}

// `columns` is taken by value because the accumulators change during the run; the caller's list
// stays as it was built.
bool centralisation_fill(xb::table::WorkArea& from, xb::table::WorkArea& to, std::vector<CentralColumn> columns,
                         int row_type) {
  std::vector<CentralRecord> rows;
  for (from.go_top(); !from.eof(); from.skip(1)) {
    if (from.deleted()) continue;
    if (row_type >= 0 && xb::trim(from.raw(row_type)) == "T") continue;  // total rows are not accumulated
    CentralRecord r;
    r.recno = from.recno();
    // The raw texts have the columns' fixed widths, so joining them without a separator cannot
    // make two different sets of keys look equal.
    for (const CentralColumn& c : columns)
      if (c.key) r.key += from.raw(c.column);
    rows.push_back(std::move(r));
  }
  // The sort must be stable: rows with equal keys keep the order they were read in, which decides
  // whose values count as the group's first.
  std::stable_sort(rows.begin(), rows.end(), [](const CentralRecord& a, const CentralRecord& b) { return a.key < b.key; });
  const int counter = to.field_index("NB_UPD");
  std::vector<std::string> overflowed;
  // Each pass handles one group, from `first` up to but not including `end`. Keys A, A, B give the
  // ranges 0-2 and 2-3, so two rows are written.
  for (std::size_t first = 0; first < rows.size();) {
    std::size_t end = first;
    // Without the reset, a group would start with the totals of the one before.
    for (CentralColumn& c : columns) c.total.reset();
    for (; end < rows.size() && rows[end].key == rows[first].key; ++end) {
      from.go_to(rows[end].recno);
      for (CentralColumn& c : columns)
        if (c.total.kind != TotalKind::None) c.total.add(from.get(c.column), too_wide_marked(from, c.column));
    }
    // Adding up left `from` on the group's last row; columns that are not totalled must read the
    // first one.
    from.go_to(rows[first].recno);
    if (!to.append()) return false;
    for (const CentralColumn& c : columns) {
      // Columns without a list mark are not in `columns`, so in the new row they keep whatever
      // append gave them.
      const int target = to.field_index(from.fields()[static_cast<std::size_t>(c.column)].name);
      if (target < 0) continue;
      const bool totalled = c.total.kind != TotalKind::None;
      const bool marked = totalled ? c.total.result_marked() : too_wide_marked(from, c.column);
      // A value that does not fit does not stop the run: the column's name is collected and
      // reported once, after the last group.
      if (!put_total(to, target, totalled ? c.total.result() : from.get(c.column), marked))
        overflowed.push_back(to.fields()[static_cast<std::size_t>(target)].name);
    }
    if (counter >= 0) to.put(counter, xb::Value(0));
    first = end;
  }
  to.flush();
  if (const std::string too_wide = total_overflow_message(overflowed); !too_wide.empty()) ui::H_MESERR(too_wide, 0);
  return true;
}

// Reopens the engine file's alias in `mode` ("E" or "S"); false when it
// cannot be opened so.
bool centralisation_reopen(const std::string& alias, const char* mode) {
  // Closing invalidates any WorkArea pointer the caller holds for this alias, so it has to be
  // looked up again afterwards.
  if (xb::table::WorkArea* a = xb::table::work_areas().find(alias)) xb::table::work_areas().close(a->number());
  return services::H_USEALIAS(xb::Value(alias), nullptr, mode);
}

}  // namespace

// Every return is true, including those where nothing was done, so the result does not tell
// whether the table was rewritten.
bool centralise(std::string_view code, const xb::Value& list) {
  const int index = find_file(code);
  if (index == 0) return true;
  CurrentFileGuard guard;
  set_current_file(index);
  if (!load_descriptors()) return true;
  const std::string file_code(code);
  const std::optional<std::string> number = list_number_text(list);
  const std::optional<ListDefinition> def =
      number ? read_list_definition(file_code, *number) : std::optional<ListDefinition>();
  if (!def) {
    ui::H_MESERR("Tip lista " + number.value_or("") + " absent sau nedefinit", 0);
    return true;
  }
  xb::table::WorkArea* area = xb::table::work_areas().find(current_slot());
  if (!area) services::H_END(1, "Fisier export " + file_code + " inaccesibil !");
  const std::string alias = area->alias();

  // `number` has a value here, because `def` is read only when it has one.
  const int position = std::atoi(number->c_str());
  const std::string row_type_id = xb::padded(file_code, 6);
  std::vector<CentralColumn> columns;
  bool has_key = false;
  int row_type = -1;
  for (const xb::Value& item : current_entry().descriptors().arr().items) {
    const FieldDescriptor d(item);
    const int column = area->field_index(field_column(d.id()));
    // The row-type column is the field whose id is the bare file code. It is noted before the mark
    // is tested, so total rows are recognised even when the list does not show that field.
    if (d.id() == row_type_id) row_type = column;
    const char mark = FieldDescriptor::mark(d.list_marks(), position);
    if (column < 0 || mark == ' ') continue;
    CentralColumn c;
    c.column = column;
    c.key = mark == '=';
    has_key = has_key || c.key;
    c.total.column = column;
    c.total.type = d.type();
    c.total.kind = total_kind(def->kind, c.key ? 'X' : mark, d.type());
    columns.push_back(c);
  }
  // Without a key column all rows would share the empty key and collapse into a single one.
  if (!has_key) return true;

  const bool was_shared = area->shared();
  if (was_shared) {
    if (!centralisation_reopen(alias, "E")) {
      // The alias was closed for the attempt, so shared access is restored before ending.
      centralisation_reopen(alias, "S");
      services::H_END(1, "Fisier export " + file_code + " inaccesibil !");
    }
    area = xb::table::work_areas().find(alias);
  }
  if (!area || !area->exclusive()) services::H_END(1, "Fisier export " + file_code + " inaccesibil !");

  xb::table::RewritePlan plan;
  plan.structure = area->fields();
  const fs::path dir = fs::path(area->path()).parent_path();
  // Orders are numbered from 1. Their keys and conditions are taken from the open area so that the
  // plan can describe the same indexes for the new table.
  for (int n = 1; n <= area->order_count(); ++n)
    plan.indexes.push_back({centralisation_index_path(dir, area->order_name(n)), area->order_key(n),
                            area->order_condition(n), false});
  // `columns` is captured by reference, so the plan must not be used after this function returns.
  plan.fill = [&columns, row_type](xb::table::WorkArea& from, xb::table::WorkArea& to) {
    return centralisation_fill(from, to, columns, row_type);
  };
  // Done once the table is exclusive and before it is rewritten, so the copy holds the rows as
  // they were and no other station can change them in between.
  centralisation_keep_copy(area->path());
  const xb::table::RewriteOutcome outcome = xb::table::rewrite_table(*area, plan);
  // Shared access comes back before the outcome is tested, so it is restored after a failed
  // rewrite too.
  if (was_shared && !centralisation_reopen(alias, "S"))
    services::H_END(1, "Fisier export " + file_code + " inaccesibil !");
  if (!outcome.done) services::H_END(1, "Manevra export inaccesibil !");
  if (xb::table::WorkArea* a = xb::table::work_areas().find(alias)) a->go_top();
  return true;
}

}  // namespace engine
