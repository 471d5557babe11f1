/*
 * Reads a browse window back from its value, as text that names the selection and as the set of
 * records on show. browse_values and browse_records differ just in what they collect: both run
 * through for_each_shown, which rebuilds the browse's filters over its table and walks them. That
 * walk moves the record pointer and the current area, so it ends by restoring both. A value that
 * is not a window array gives an empty result.
 */
#include "statements/screens/selection.h"

#include <functional>

#include "framework/services/blanks.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/filtered_set.h"
#include "framework/ui/records.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace statements::screens {

std::string selection_text(const std::vector<ColumnFilter>& columns) {
  std::string text;
  for (const ColumnFilter& c : columns) {
    const std::string filter = services::trim(c.filter);
    if (filter.empty()) continue;
    if (!text.empty()) text += " si ";
    text += services::trim(c.heading);
    // The filter is trimmed and not empty here, so its first character exists. Heading "Sit." with
    // filter "B" gives "Sit.=B", with ">B" it gives "Sit.>B".
    if (std::string("<>=#").find(filter[0]) == std::string::npos) text += "=";
    text += filter;
  }
  return text;
}

std::vector<ColumnFilter> browse_filters(const xb::Value& browse) {
  std::vector<ColumnFilter> out;
  if (!browse.is_array()) return out;
  const xb::Value items = ui::Window(browse).items();
  for (std::size_t i = 1; i <= ui::length(items); ++i) {
    const ui::browse::FColumn c(ui::element(items, i));
    out.push_back({c.heading(), c.filter_text()});
  }
  return out;
}

namespace {

// Visits the records the browse shows, in its order through its filters,
// with its table current; the table and the current area are put back.
void for_each_shown(const xb::Value& browse, const std::function<void(xb::table::WorkArea&)>& visit) {
  if (!browse.is_array()) return;
  const ui::Window w(browse);
  const xb::Value area_id = w.state_at(1);
  // The window's state holds an area number or an alias; with neither, the current area is taken.
  xb::table::WorkArea* area = area_id.is_number()   ? xb::table::work_areas().find(static_cast<int>(area_id.num()))
                              : area_id.is_string() ? xb::table::work_areas().find(area_id.str())
                                                    : xb::table::work_areas().current();
  if (area == nullptr) return;
  std::vector<ui::browse::FilterTest> tests;
  ui::browse::FilterBound bound;
  const xb::Value items = w.items();
  for (std::size_t i = 1; i <= ui::length(items); ++i) {
    const ui::browse::Column c = ui::browse::FColumn(ui::element(items, i)).column();
    if (!c.has_filter() || c.text.empty()) continue;
    tests.push_back({c.value, c.predicate, c.text});
    // The first filtered column whose order is the table's active one also bounds the walk; its
    // test stays in the list.
    if (bound.text.empty() && c.order && *c.order > 0 && *c.order == area->order()) bound = {c.value, c.text, c.seek};
  }
  xb::table::WorkAreas& areas = xb::table::work_areas();
  const int was_area = areas.current_number();
  areas.select(area->number());
  const std::uint32_t was = area->recno();
  ui::browse::FilteredSet set(*area, std::move(tests), std::move(bound));
  for (set.go_top(); set.member(); ) {
    visit(*area);
    // Any result but 1 means the set has no further record.
    if (set.skip(1) != 1) break;
  }
  // The record is restored while the browse's area is still selected.
  area->go_to(was);
  areas.select(was_area);
}

}  // namespace

std::vector<std::string> browse_values(const xb::Value& browse, const std::string& field) {
  std::vector<std::string> out;
  for_each_shown(browse, [&](xb::table::WorkArea& area) { out.emplace_back(area.raw(area.field_index(field))); });
  return out;
}

std::vector<std::uint32_t> browse_records(const xb::Value& browse) {
  std::vector<std::uint32_t> out;
  for_each_shown(browse, [&](xb::table::WorkArea& area) { out.push_back(area.recno()); });
  return out;
}

}  // namespace statements::screens
