// The menu description walk of the utility edition: which rows become bar
// commands, which pull-downs survive, which descriptions are malformed.
#include "linux/menu_builder.h"

#include <gtest/gtest.h>

namespace utility {
namespace {

MenuRow menu_line(const char* kind, const char* caption, bool enabled, bool with_action) {
  return {kind, caption, enabled, with_action, with_action ? xb::Value(std::string(caption)) : xb::Value()};
}

// The plan written as "caption" for a command, "caption[a,b]" for a pull-down.
std::string shape(const std::optional<std::vector<MenuEntry>>& plan) {
  if (!plan) return "malformed";
  std::string s;
  for (const MenuEntry& e : *plan) {
    if (!s.empty()) s += "|";
    s += e.caption;
    if (!e.drops) continue;
    s += "[";
    for (std::size_t i = 0; i < e.pull_down.size(); ++i) s += (i ? "," : "") + e.pull_down[i].caption;
    s += "]";
  }
  return s;
}

TEST(MenuBuilder, WalksDescriptionsIntoBarCommandsAndPullDowns) {
  struct Case {
    const char* what;
    std::vector<MenuRow> rows;
    const char* expected;
  } cases[] = {
      {"empty", {}, ""},
      {"first row not M", {menu_line("C", "a", true, true), menu_line("M", "b", true, true)}, "malformed"},
      {"plain commands", {menu_line("M", "a", true, true), menu_line("M", "b", true, true)}, "a|b"},
      {"pull-down of enabled entries, disabled skipped",
       {menu_line("M", "u", true, false), menu_line("C", "x", true, true), menu_line("C", "y", false, true),
        menu_line("C", "z", true, true), menu_line("M", "end", true, true)},
       "u[x,z]|end"},
      {"header with only disabled entries dropped",
       {menu_line("M", "a", true, true), menu_line("M", "u", true, false), menu_line("C", "x", false, true),
        menu_line("M", "end", true, true)},
       "a|end"},
      {"header with no entry dropped", {menu_line("M", "u", true, false), menu_line("M", "end", true, true)}, "end"},
      {"disabled M row with an action heads an empty pull-down, dropped",
       {menu_line("M", "off", false, true), menu_line("M", "end", true, true)}, "end"},
      {"other kind inside a pull-down",
       {menu_line("M", "u", true, false), menu_line("C", "x", true, true), menu_line("X", "y", true, true)},
       "malformed"},
      {"other kind after a plain command",
       {menu_line("M", "a", true, true), menu_line("Q", "y", true, true)}, "malformed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shape(plan_menu(c.rows)), c.expected);
  }
}

TEST(MenuBuilder, ReadsRowsOfADescriptionArray) {
  using xb::Value;
  const Value description(xb::make_array({
      Value(xb::make_array({Value("M"), Value(" Terminare"), Value(true), Value(false)})),
      Value(xb::make_array({Value("M"), Value(" Utilitare "), Value(true)})),
      Value(xb::make_array({Value("C")})),
  }));
  const std::vector<MenuRow> rows = menu_rows(description);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].has_action);
  EXPECT_FALSE(rows[1].has_action);
  EXPECT_EQ(rows[1].caption, " Utilitare ");
  EXPECT_FALSE(rows[2].enabled);
  EXPECT_EQ(shape(plan_menu(rows)), " Terminare");
}

}  // namespace
}  // namespace utility
