#include "linux/package_help.h"

#include "framework/services/table_access.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/pull_down.h"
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

constexpr int kPackNameColumn = 13;  // " Nume pachet "

std::string package_help_line(const PackageListEntry& p) {
  return xb::padded(" " + xb::trim(p.name), kPackNameColumn).append(" ").append(xb::dtoc(p.date));
}

}  // namespace

std::string PACKHELP(const std::string& dir, const std::string& current) {
  const std::vector<PackageListEntry> packs = GETPACK(dir);
  if (packs.empty()) return current;
  xb::ArrayPtr commands = xb::make_array();
  commands->items.push_back(ui::H_NEWPCMD(Value("- Nume pachet  Data pachet -")));
  int start = 2;
  for (std::size_t i = 0; i < packs.size(); ++i) {
    commands->items.push_back(ui::H_NEWPCMD(Value(package_help_line(packs[i]))));
    if (xb::trim(packs[i].name) == xb::trim(current)) start = static_cast<int>(i) + 2;
  }
  const Value list = ui::H_NEWPULLDOWN("", Value(5), Value(25), Value(15), Value(), Value("Pachete"), Value("HELP"),
                                       Value(commands), Value(xb::make_array({Value(start)})));
  ui::H_SETEXITKEY(list, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Revenire cu selectie",
                                      ui::returning(Value(true))));
  ui::H_SETEXITKEY(list, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire fara selectie",
                                      ui::returning(Value(false))));
  if (!ui::H_POPUPWINDOW(list).logical_or(false)) return current;
  const int chosen = static_cast<int>(ui::Window(list).state_at(1).num_or(0));
  if (chosen < 2 || chosen > static_cast<int>(packs.size()) + 1) return current;
  return packs[static_cast<std::size_t>(chosen - 2)].name;
}

bool HLP_GRSD1(const Value& top, const Value& left, const Value& bottom, const Value& enter) {
  xb::table::WorkAreas& w = xb::table::work_areas();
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
