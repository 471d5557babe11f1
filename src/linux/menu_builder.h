// XBLDMENU: the utility edition's menu bar built from a menu description,
// an array of rows {kind, caption, enabled, action}:
//   - kind "M" is a bar entry; "C" an entry of the pull-down of the last "M"
//     row before it;
//   - an "M" row with at least four items whose enabled flag is true is a
//     plain bar command running its action;
//   - any other "M" row heads a pull-down: the rows after it up to the next
//     "M" must all be "C"; its enabled "C" rows become pull-down commands, the
//     disabled ones are skipped, and a header left with no entry is dropped;
//   - a first row that is not "M", or another kind inside a pull-down, is a
//     malformed description: XBLDMENU ends the program with exit code 1 and
//     "in structura de meniu !".
// plan_menu does the walk without building anything (nothing for a
// malformed description); XBLDMENU turns the plan into bar commands.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "xbase/value.h"

namespace utility {

inline constexpr const char* kMenuStructureError = "in structura de meniu !";

struct MenuRow {
  std::string kind;
  std::string caption;
  bool enabled = false;
  bool has_action = false;  // the row has its fourth item
  xb::Value action;
};

struct MenuEntry {
  std::string caption;
  xb::Value action;                     // a plain command's action
  std::vector<MenuEntry> pull_down;     // a header's entries
  bool drops = false;                   // a pull-down header
};

std::optional<std::vector<MenuEntry>> plan_menu(const std::vector<MenuRow>& rows);

// The rows of a description array (missing items: kind "", not enabled).
std::vector<MenuRow> menu_rows(const xb::Value& description);

// The bar commands for a menu bar window.
xb::Value XBLDMENU(const xb::Value& description);

}  // namespace utility
