/*
 * Recomputes the remainder column G36 of the current file in two passes under a file lock. The
 * first pass deletes the old total rows and gathers the record numbers in index order. The second
 * walks those numbers group by group and writes G36. Area selection and position are guarded, and
 * values too wide for the column are reported together after the writing.
 */
#include "engine/remainder_correction.h"

#include "engine/engine_files.h"
#include "engine/field_ids.h"
#include "engine/operation_pass.h"
#include "engine/record_variables.h"
#include "framework/ui/messages.h"
#include "xbase/blanks.h"
#include "xbase/table/area_guard.h"
#include "xbase/table/areas.h"

namespace engine {

namespace {

// Column positions, with -1 for a column the file does not have. The G columns are all required;
// without a row type column no row is taken for a total.
struct RemainderColumns {
  int row_type = -1, g33 = -1, g34 = -1, g35 = -1, g36 = -1, g60 = -1;
};

int remainder_column(xb::table::WorkArea& a, const std::string& code, const char* suffix) {
  return a.field_index(field_column(code + suffix));
}

}  // namespace

bool correct_remainders() {
  const std::string code = current_code();
  if (code.empty() || code[0] != 'T') {
    ui::H_MESERR("Tip fisier eronat", 0);
    return true;
  }
  xb::table::WorkArea* area = xb::table::work_areas().find(current_slot());
  if (!area) return true;
  RemainderColumns c;
  c.row_type = area->field_index(field_column(code));
  c.g33 = remainder_column(*area, code, "G33");
  c.g34 = remainder_column(*area, code, "G34");
  c.g35 = remainder_column(*area, code, "G35");
  c.g36 = remainder_column(*area, code, "G36");
  c.g60 = remainder_column(*area, code, "G60");
  if (c.g33 < 0 || c.g34 < 0 || c.g35 < 0 || c.g36 < 0 || c.g60 < 0) return true;
  ui::H_MESHLP("Asteptati !");
  xb::AreaGuard keep(*area);
  xb::table::work_areas().select(area->number());
  // A lock the caller already holds is left in place at the end; only one taken here is released.
  const bool had_lock = area->exclusive() || area->file_locked();
  if (!had_lock && !area->lock_file()) return true;
  area->set_order(area->order_count() >= 2 ? 2 : area->order_count());

  // The numbers are gathered before any remainder is written, so the second pass does not depend
  // on the index while it changes records.
  std::vector<std::uint32_t> rows;
  for (area->go_top(); !area->eof(); area->skip(1)) {
    if (area->deleted() || !operation_filter_accepts(*area, false)) continue;
    if (c.row_type >= 0 && xb::trim(area->raw(c.row_type)) == "T") {
      area->remove();
      continue;
    }
    rows.push_back(area->recno());
  }
  area->flush();
  std::vector<std::string> too_wide;  // said once, at the end
  // Example for one group with G35 of 5, 3, 2 and G34 of 0, 0, 3: the first two records get 0,
  // leaving sum 8 and number 3. The third matches the number, so with G33 of 20 it gets 20 - (8 +
  // 2) = 10.
  for (std::size_t i = 0; i < rows.size();) {
    area->go_to(rows[i]);
    const std::string group(area->raw(c.g60));
    double number = 1, sum = 0;
    bool closed = false;
    for (; i < rows.size(); ++i) {
      area->go_to(rows[i]);
      if (std::string(area->raw(c.g60)) != group) break;
      // The loop still runs through the rest of a closed group, so that the outer loop resumes at
      // the next group.
      if (closed) continue;
      const double own = area->get(c.g35).num_or(0);
      if (area->get(c.g34).num_or(0) != number) {
        area->put(c.g36, xb::Value(0));
        sum += own;
        number += 1;
      } else {
        put_column_value(*area, c.g36, xb::Value(area->get(c.g33).num_or(0) - (sum + own)), too_wide);
        closed = true;
      }
      bump_update_counter(*area);
    }
    if (!closed) ui::H_MESERR("*** Eroare formatie: " + group, 0);
  }
  area->flush();
  if (!had_lock) area->unlock();
  if (const std::string said = too_wide_message(too_wide); !said.empty()) ui::H_MESERR(said, 0);
  return true;
}

void register_remainder_correction(xb::Registry& r) {
  r.add("FIS_CORECTIE", [](xb::Args&) { return xb::Value(correct_remainders()); });
}

}  // namespace engine
