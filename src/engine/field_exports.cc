/*
 * Selects the exports a field menu can offer and appends them to its fixed items. column_exports
 * filters the file's export rows, and with_exports turns that list into menu items.
 */
#include "engine/field_exports.h"

#include <algorithm>

#include "engine/catalog_layouts.h"
#include "engine/engine_files.h"
#include "engine/tfl_rows.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/records.h"
#include "framework/ui/table_window.h"
#include "framework/ui/messages.h"
#include "xbase/blanks.h"
#include "xbase/table/areas.h"

namespace engine {

std::vector<ColumnExport> column_exports(std::string_view file_code) {
  std::vector<ColumnExport> out;
  const xb::table::WorkArea* cmps = xb::table::work_areas().find(std::string(kCmpsAlias));
  for (const TflRow& r : tfl_rows(file_code, kTflExport)) {
    // The second character makes the code, so a number of 71 gives E1 and a shorter number is
    // passed over.
    if (r.nr.size() < 2 || xb::trim(r.denum).empty() || xb::trim(r.tipl) != "C") continue;
    const std::string code = std::string("E") + r.nr[1];
    const int n = find_file(code);
    if (n == 0) continue;
    // With cmps not open, this test leaves nothing out.
    if (cmps != nullptr && cmps->field_index(export_condition_column(code)) < 0) continue;
    // Several rows can lead to one code; the first gives the item.
    if (std::any_of(out.begin(), out.end(), [&](const ColumnExport& e) { return e.code == code; })) continue;
    std::string name = xb::trim(file_entry(n).plural());
    out.push_back({code, name.empty() ? code : name});
  }
  return out;
}

xb::Value with_exports(std::vector<xb::Value> fixed, const std::vector<ColumnExport>& exports,
                       const std::function<xb::Value(const ColumnExport&)>& action) {
  // Without exports no rule is added either.
  if (!exports.empty()) {
    std::size_t longest = 0;
    for (const xb::Value& item : fixed) longest = std::max(longest, ui::PCmd(item).text().size());
    for (const ColumnExport& e : exports) longest = std::max(longest, e.name.size());
    // The rule's action just beeps, since it stands among selectable items.
    fixed.push_back(ui::H_NEWPCMD(xb::Value(std::string(longest, '\xC4')),
                                  ui::tables::action([] { return ui::H_BEEPKEY(), true; })));
    for (const ColumnExport& e : exports) fixed.push_back(ui::H_NEWPCMD(xb::Value(e.name), action(e)));
  }
  return xb::Value(xb::make_array(std::move(fixed)));
}

}  // namespace engine
