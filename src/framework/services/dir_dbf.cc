/*
 * Keeps a directory listing in a table so that a screen can browse it, driven by a caller that
 * passes a step number. Step 1 makes and opens the table and notes its work area in runtime state,
 * step 2 fills it through that number, and step 3 closes it and erases the file. One area number
 * is kept, so one listing is tracked at a time.
 */
#include "framework/services/dir_dbf.h"

#include <algorithm>

#include "framework/services/locking.h"
#include "framework/services/netuse.h"
#include "framework/services/paths.h"
#include "xbase/io/directories.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"

namespace services {

namespace {

// The widths of MNAME (12) and MATTR (3) are repeated by the substr cuts in step 2; change them
// together.
std::vector<xb::dbf::Field> listing_fields() {
  return {{"MNAME", 'C', 12, 0, 0}, {"MDATE", 'D', 8, 0, 0}, {"MTIME", 'C', 8, 0, 0}, {"MSIZE", 'N', 12, 0, 0},
          {"MATTR", 'C', 3, 0, 0}};
}

// The work area holding the listing opened by step 1 (0: none).
struct DirDbfState {
  int area = 0;
};

void put(xb::table::WorkArea& a, const char* field, const xb::Value& v) { a.put(a.field_index(field), v); }

}  // namespace

bool H_DIRDBF(int step, const std::string& file, bool keep, const xb::Value& sort, const std::string& attributes,
              const xb::Value& filter) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  DirDbfState& state = xb::rt().state<DirDbfState>();
  if (step == 1) {
    // A free area (the current one when free): the caller's table stays.
    if (w.current() != nullptr) w.select(0);
    if (!xb::table::create_table(file, listing_fields())) return false;
    if (!H_NETUSE(file, "E", xb::Value(5), "Lista director")) return false;
    // Noted after both calls succeed, so a failed step 1 leaves the earlier number in place.
    state.area = w.current_number();
    return true;
  }
  if (step == 2) {
    xb::table::WorkArea* listing = state.area ? w.find(state.area) : nullptr;
    if (listing == nullptr) return false;
    xb::table::WorkArea& a = *listing;
    if (!keep) a.zap();
    std::vector<xb::io::DirRow> rows = xb::io::list_directory(file, attributes);
    if (sort.is_logical() && sort.logical()) {
      std::stable_sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) {
        // Times compare as text, which matches clock order because "hh:mm:ss" has fixed width:
        // "10:05:00" sorts ahead of "09:59:59".
        return x.date != y.date ? x.date > y.date : x.time > y.time;
      });
    } else if (sort.is_logical()) {
      std::stable_sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) {
        return H_ALIGNEXT(xb::upper852(x.name)) < H_ALIGNEXT(xb::upper852(y.name));
      });
    }
    for (const xb::io::DirRow& row : rows) {
      const xb::Value entry(xb::make_array({xb::Value(row.name), xb::Value(static_cast<long long>(row.size)),
                                            xb::Value(row.date), xb::Value(row.time), xb::Value(row.attributes)}));
      if (filter.is_block()) {
        const xb::Value ok = xb::eval(filter, {entry});
        // A filter must answer logical true; NIL or a value of another type drops the entry.
        if (!ok.is_logical() || !ok.logical()) continue;
      }
      a.append();
      // The filter has already seen the full name; only the stored copy is cut.
      put(a, "MNAME", xb::Value(row.name.substr(0, 12)));
      put(a, "MDATE", xb::Value(row.date));
      put(a, "MTIME", xb::Value(row.time));
      put(a, "MSIZE", xb::Value(static_cast<long long>(row.size)));
      put(a, "MATTR", xb::Value(row.attributes.substr(0, 3)));
    }
    a.commit();
    a.go_top();
    return true;
  }
  if (step == 3) {
    if (state.area) w.close(state.area);
    // With the number back at 0, a later step 2 answers false until step 1 runs again.
    state.area = 0;
    H_SAFEERASE(file, xb::Value(0));
  }
  // Step 3 ends here whatever the erase answered, as does an unknown step number.
  return true;
}

void register_dir_dbf_functions(xb::Registry& r) {
  r.add("H_DIRDBF", [](xb::Args& a) -> xb::Value {
    return xb::Value(H_DIRDBF(static_cast<int>(a.integer(0, 1)), a.str(1), a.logical(2, false), a[3], a.str(4), a[5]));
  });
}

}  // namespace services
