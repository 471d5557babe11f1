/*
 * Turns a list definition into total rows appended to the current engine file's own table, under
 * one file lock. Definition and descriptors are first resolved to column numbers, and nothing is
 * written until the row-type column is known. One walk then removes old totals and notes the
 * record number and group key of each ordinary row. The sorted notes are cut into runs of equal
 * keys, and each run is added up by revisiting its records and closed with one appended row.
 */
#include "engine/file_totals.h"

#include <algorithm>
#include <vector>

#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/field_ids.h"
#include "engine/list_totals.h"
#include "engine/operation_pass.h"
#include "engine/record_variables.h"
#include "framework/ui/messages.h"
#include "xbase/blanks.h"
#include "xbase/table/areas.h"

namespace engine {

namespace {

// Holds the file lock for the scope. Exclusive access or a lock the caller already has is enough,
// and then `taken` stays false so the destructor leaves the caller's lock alone. Callers must test
// `held`, since locking can fail.
struct TotalsLock {
  explicit TotalsLock(xb::table::WorkArea& a) : area(a) {
    if (area.exclusive() || area.file_locked()) held = true;
    else held = taken = area.lock_file();
  }
  ~TotalsLock() {
    if (taken) area.unlock();
  }
  // A copy would unlock the table a second time, or too early.
  TotalsLock(const TotalsLock&) = delete;
  TotalsLock& operator=(const TotalsLock&) = delete;
  xb::table::WorkArea& area;
  bool held = false;
  bool taken = false;
};

// Only the key and record number are kept; the values to add are read from the table later.
struct GroupedRecord {
  std::string key;
  std::uint32_t recno = 0;
};

}  // namespace

bool file_totals(const xb::Value& list) {
  const std::string code = current_code();
  xb::table::WorkArea* area = xb::table::work_areas().find(current_slot());
  if (code.empty() || !area || !load_descriptors()) return false;
  TotalsLock lock(*area);
  if (!lock.held) return false;
  const std::optional<std::string> number = list_number_text(list);
  if (!number) {
    ui::H_MESERR("Tip lista nedefinit/incorect definit in fis_total()", 0);
    return false;
  }
  const std::optional<ListDefinition> def = read_list_definition(code, *number);
  if (!def) {
    ui::H_MESERR("Tip lista " + *number + " absent sau nedefinit", 0);
    return false;
  }
  // Descriptor ids are compared at full width, so the code is padded to 6 characters to match the
  // row-type field.
  const std::string row_type_id = xb::padded(code, 6);
  int row_type = -1;
  std::vector<Accumulator> accumulators;
  std::vector<int> groups;
  const int position = std::atoi(number->c_str());
  for (const xb::Value& item : current_entry().descriptors().arr().items) {
    const FieldDescriptor d(item);
    const int column = area->field_index(field_column(d.id()));
    if (d.id() == row_type_id) {
      // A closed row-type field leaves row_type at -1, which stops the run below. Open or closed,
      // it is never accumulated.
      if (d.open()) row_type = column;
      continue;
    }
    if (!d.open() || column < 0) continue;
    const char mark = FieldDescriptor::mark(d.list_marks(), position);
    if (mark == ' ') continue;
    const TotalKind kind = total_kind(def->kind, mark, d.type());
    if (kind == TotalKind::None) continue;
    Accumulator acc;
    acc.column = column;
    acc.kind = kind;
    acc.type = d.type();
    accumulators.push_back(acc);
  }
  if (row_type < 0) {
    ui::H_MESERR("Cimpul:" + code + "  - tip rind absent/inchis", 0);
    return false;
  }
  // Empty group names and columns absent from the table are passed over. With no group left every
  // key is empty, so all rows fall into a single total.
  for (const std::string& g : def->groups) {
    if (g.empty()) continue;
    const int column = area->field_index(field_column(g));
    if (column >= 0) groups.push_back(column);
  }

  // The previous total rows go, then the ordinary rows are gathered by group.
  std::vector<GroupedRecord> rows;
  for (area->go_top(); !area->eof(); area->skip(1)) {
    if (area->deleted() || !operation_filter_accepts(*area, false)) continue;
    const std::string type = xb::trim(area->raw(row_type));
    if (type == "T") {
      area->remove();
      continue;
    }
    // Rows of any other non-blank type are neither removed nor added up.
    if (!type.empty()) continue;
    GroupedRecord r;
    r.recno = area->recno();
    // Raw column text keeps its padding, so values join without a separator: with widths 2 and 1,
    // "A" and "B" give "A B", while "AB" and a blank give "AB ".
    for (int g : groups) r.key += area->raw(g);
    rows.push_back(std::move(r));
  }
  area->flush();
  // Stability keeps rows of one group in the order they were walked, so rows[from] is the first
  // record met in its group.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const GroupedRecord& a, const GroupedRecord& b) { return a.key < b.key; });

  const int counter = area->field_index("NB_UPD");
  std::vector<std::string> overflowed;
  // Each pass takes the run from `from` up to but not including `to`. Keys X, X, Y give the runs
  // 0-2 and 2-3, hence two total rows; with no rows nothing is appended.
  for (std::size_t from = 0; from < rows.size();) {
    std::size_t to = from;
    for (Accumulator& a : accumulators) a.reset();
    std::vector<xb::Value> group_values;
    std::vector<bool> group_marked;  // a marked group value stays marked
    for (; to < rows.size() && rows[to].key == rows[from].key; ++to) {
      area->go_to(rows[to].recno);
      for (Accumulator& a : accumulators) a.add(area->get(a.column), too_wide_marked(*area, a.column));
    }
    // Group values are copied from the run's first record now, because the append below moves to
    // the new record.
    area->go_to(rows[from].recno);
    for (int g : groups) {
      group_values.push_back(area->get(g));
      group_marked.push_back(too_wide_marked(*area, g));
    }
    if (!area->append(false)) return false;
    area->put(row_type, xb::Value("T"));
    // A total that does not fit its column is noted by field name, and the run goes on; the
    // message comes once, after the last group.
    for (const Accumulator& a : accumulators)
      if (!put_total(*area, a.column, a.result(), a.result_marked()))
        overflowed.push_back(area->fields()[static_cast<std::size_t>(a.column)].name);
    std::vector<std::string> group_named;  // a group's mark is no total: not said
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (group_marked[i]) put_too_wide_mark(*area, groups[i], group_named);
      else area->put(groups[i], group_values[i]);
    }
    const OperationFilter& filter = operation_filter();
    // The filter's value puts the total row inside the operation filter, so the next run finds and
    // removes it. The row-type column is excluded because writing there would overwrite the "T".
    if (filter.active && filter.column >= 0 && filter.column != row_type) area->put(filter.column, filter.value);
    if (counter >= 0) area->put(counter, xb::Value(0));
    area->flush();
    from = to;
  }
  area->go_top();
  if (const std::string too_wide = total_overflow_message(overflowed); !too_wide.empty()) ui::H_MESERR(too_wide, 0);
  return true;
}

}  // namespace engine
