/*
 * Offers the F1 pick lists for packages and for statement groups. PACKHELP reads the directory
 * once, then lets the list window fetch its cells by position from that copy; the chosen position
 * comes back through the state array given to the window. HLP_GRSD1 wraps the group list in
 * opening and closing its table. Both are registered by name, so that blocks compiled from text
 * can call them.
 */
#include "linux/package_help.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "framework/services/table_access.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/list_window.h"
#include "framework/ui/records.h"
#include "framework/ui/window.h"
#include "linux/package_files.h"
#include "statement_tables/pick_lists.h"
#include "xbase/blanks.h"
#include "xbase/stdlib/dates.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"

namespace utility {

using xb::Value;

namespace {

// The two columns' headings; each is its column's width.
constexpr std::string_view kPackNameHeading = " Nume pachet ";
constexpr std::string_view kPackDateHeading = " Data pachet ";

}  // namespace

std::string PACKHELP(const std::string& dir, const std::string& current) {
  // Shared ownership, because the cell blocks hold the packages for as long as the list keeps the
  // blocks.
  auto packs = std::make_shared<const std::vector<PackageListEntry>>(GETPACK(dir));
  if (packs->empty()) return current;
  // List positions count from 1. A current name that is not listed leaves the start on the first
  // package.
  int start = 1;
  for (std::size_t i = 0; i < packs->size(); ++i) {
    if (xb::trim((*packs)[i].name) == xb::trim(current)) start = static_cast<int>(i) + 1;
  }
  auto cell = [packs](auto text) {
    return ui::native([packs, text](std::span<const Value> a) {
      // A call without an argument gives position 0, which like a position past the end yields an
      // empty cell and no access to the vector.
      const std::size_t i = a.empty() ? 0 : static_cast<std::size_t>(a[0].num_or(0));
      return Value(i >= 1 && i <= packs->size() ? text((*packs)[i - 1]) : std::string());
    });
  };
  const Value columns(xb::make_array(
      {ui::H_NEWLCOLUMN(Value(std::string(kPackNameHeading)),
                        cell([](const PackageListEntry& p) { return " " + xb::trim(p.name); })),
       ui::H_NEWLCOLUMN(Value(std::string(kPackDateHeading)),
                        cell([](const PackageListEntry& p) { return " " + xb::dtoc(p.date); }))}));
  // The same array is read again after the popup: element 1 goes in as the starting position and
  // comes out as the chosen one.
  const Value state(xb::make_array({Value(start), Value(), Value(static_cast<int>(packs->size()))}));
  const Value list = ui::H_NEWLISTWINDOW("", Value(5), Value(25), Value(15), Value("Pachete"), Value("HELP"), columns,
                                         state);
  ui::H_SETEXITKEY(list, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Revenire cu selectie",
                                      ui::returning(Value(true))));
  ui::H_SETEXITKEY(list, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire fara selectie",
                                      ui::returning(Value(false))));
  if (!ui::H_POPUPWINDOW(list).logical_or(false)) return current;
  const int chosen = static_cast<int>(state.arr().at1(1).num_or(0));
  if (chosen < 1 || chosen > static_cast<int>(packs->size())) return current;
  return (*packs)[static_cast<std::size_t>(chosen - 1)].name;
}

bool HLP_GRSD1(const Value& top, const Value& left, const Value& bottom, const Value& enter) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  // Opening "grsd" may change the current work area, so the caller's area is noted first and
  // selected again once the table is closed.
  const int entry_area = w.current_number();
  services::TableUse use;
  if (!use.open(Value("grsd"), "R")) return false;
  const bool chosen = statements::HLP_GRSD(top, left, bottom, enter);
  use.close();
  w.select(entry_area);
  return chosen;
}

void register_package_help_functions(xb::Registry& r) {
  r.add("PACKHELP", [](xb::Args& a) { return Value(PACKHELP(a.str(0), a.str(1))); });
  r.add("HLP_GRSD1", [](xb::Args& a) { return Value(HLP_GRSD1(a[0], a[1], a[2], a[3])); });
}

}  // namespace utility
