/*
 * Finds a constant or an interval by key and reports its NB_UPD. Both public look-ups go through
 * one seek routine, which tries the current record, then order 1 or, when the table has no order,
 * a scan from the top. Last it decides whether the table stays where it landed or goes back. Keys
 * are rebuilt from the record's own fields, so a hit can be compared with the data itself.
 */
#include "reference/cf_lookups.h"

#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "framework/services/lookup.h"
#include "reference/cf_layouts.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/areas.h"

namespace reference {
namespace {

using xb::table::WorkArea;

// COD is taken raw, with its trailing blanks, so that ARGI's 15 characters start at a fixed place;
// without an ARGI field the number counts as 0.
std::string cf_key_of(WorkArea& area, bool funi) {
  std::string key(area.raw(area.field_index("COD")));
  if (funi) {
    const int argi = area.field_index("ARGI");
    key += xb::str_number(argi >= 0 ? area.get(argi).number() : xb::Number{}, 15, 2);
  }
  return key;
}

std::string cf_user_name(const WorkArea& area, const Table& table) {
  const int slot = services::slot_of_area(area.number());
  const std::string name = slot ? services::slot_user_name(slot) : std::string();
  return name.empty() ? std::string(table.user_name) : name;
}

CfLookup cf_seek(const Table& table, std::string_view key, bool funi) {
  WorkArea* found_area = xb::table::work_areas().find(table.alias);
  if (!found_area) return {};
  WorkArea& area = *found_area;
  const std::uint32_t saved_record = area.recno();
  const int saved_order = area.order();
  const int counter_field = area.field_index("NB_UPD");
  auto counter = [&] { return counter_field >= 0 ? static_cast<int>(area.get(counter_field).num_or(0)) : 0; };

  // Only a full key can match here. A bare 12-character function code differs from the longer funi
  // key, so it goes on to the seek and reaches the function's first interval even when a later one
  // is current.
  if (!area.eof() && !area.deleted() && cf_key_of(area, funi) == key) return {true, counter()};

  const bool soft = xb::rt().settings.softseek;
  bool found = false;
  if (area.order_count() == 0) {
    area.go_top();
    while (!area.eof() && (area.deleted() || cf_key_of(area, funi).compare(0, key.size(), key) != 0)) area.skip(1);
    found = !area.eof();
  } else {
    area.set_order(1);
    const std::string user = cf_user_name(area, table);
    found = services::seek_or_end(area, xb::Value(std::string(key)), soft, user);
    if (found && !soft && (area.deleted() || cf_key_of(area, funi).compare(0, key.size(), key) != 0)) {
      area.set_order(saved_order);
      services::H_END(1, "Indecsii fisierului " + user + " distrusi !");
    }
  }
  CfLookup result;
  result.found = found;
  // With softseek on, a miss also leaves the table where the search ended; at the end of file
  // there is no record to read, so the counter is 0.
  if (found || soft) {
    result.counter = area.eof() ? 0 : counter();
  } else {
    area.go_to(saved_record);
  }
  area.set_order(saved_order);
  return result;
}

}  // namespace

CfLookup VF_CF(std::string_view code) { return cf_seek(cf_table(), code, false); }
CfLookup VF_FUNI(std::string_view key) { return cf_seek(funi_table(), key, true); }

std::string funi_key_of_current() {
  WorkArea* area = xb::table::work_areas().find("funi");
  return area ? cf_key_of(*area, true) : std::string();
}

}  // namespace reference
