/*
 * Turns a menu description into bar commands in three steps: menu_rows reads the array into plain
 * rows, plan_menu groups them into entries, and XBLDMENU builds the commands. A malformed
 * structure travels as an empty plan up to XBLDMENU, which ends the program.
 */
#include "linux/menu_builder.h"

#include "framework/services/end.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/pull_down.h"

namespace utility {

std::optional<std::vector<MenuEntry>> plan_menu(const std::vector<MenuRow>& rows) {
  std::vector<MenuEntry> bar;
  for (std::size_t i = 0; i < rows.size();) {
    const MenuRow& row = rows[i++];
    // Only a pull-down header takes the "C" rows after it.
    if (row.kind != "M") return std::nullopt;
    if (row.has_action && row.enabled) {
      bar.push_back({row.caption, row.action, {}, false});
      continue;
    }
    MenuEntry header{row.caption, xb::Value(), {}, true};
    // Stops at the next M without consuming it, so the outer loop takes that row as a new entry.
    for (; i < rows.size() && rows[i].kind != "M"; ++i) {
      // The kind is tested before the flag, so even a disabled row of a wrong kind makes the
      // description malformed.
      if (rows[i].kind != "C") return std::nullopt;
      if (rows[i].enabled) header.pull_down.push_back({rows[i].caption, rows[i].action, {}, false});
    }
    if (!header.pull_down.empty()) bar.push_back(std::move(header));
  }
  return bar;
}

std::vector<MenuRow> menu_rows(const xb::Value& description) {
  std::vector<MenuRow> rows;
  if (!description.is_array()) return rows;
  for (const xb::Value& item : description.arr().items) {
    const xb::Value& r = item.deref();
    MenuRow row;
    if (r.is_array()) {
      const xb::Array& a = r.arr();
      row.kind = a.size() >= 1 ? a.at1(1).str_or() : std::string();
      row.caption = a.size() >= 2 ? a.at1(2).str_or() : std::string();
      row.enabled = a.size() >= 3 && a.at1(3).logical_or(false);
      row.has_action = a.size() >= 4;
      if (row.has_action) row.action = a.at1(4);
    }
    // An item that is no array still adds a row, with an empty kind, which plan_menu rejects.
    rows.push_back(std::move(row));
  }
  return rows;
}

xb::Value XBLDMENU(const xb::Value& description) {
  const std::optional<std::vector<MenuEntry>> plan = plan_menu(menu_rows(description));
  if (!plan) services::H_END(1, kMenuStructureError);
  xb::ArrayPtr bar = xb::make_array();
  for (const MenuEntry& entry : *plan) {
    if (!entry.drops) {
      bar->items.push_back(ui::H_NEWBCMD(xb::Value(entry.caption), entry.action));
      continue;
    }
    xb::ArrayPtr items = xb::make_array();
    for (const MenuEntry& c : entry.pull_down) items->items.push_back(ui::H_NEWPCMD(xb::Value(c.caption), c.action));
    // A header passes its array of pull-down commands where a plain command passes its action.
    bar->items.push_back(ui::H_NEWBCMD(xb::Value(entry.caption), xb::Value(items)));
  }
  return xb::Value(bar);
}

}  // namespace utility
