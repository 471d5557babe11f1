/*
 * Checks mouse zones, the button bar at the bottom, the close mark, mouse presence and hit tests
 * over a set of windows. A zone is a rectangle with an id, a cargo value and an active flag, kept
 * in an array and found by the mouse position. The tests place the mouse directly and then ask
 * which zone or window lies under it; indexes count from 1 and 0 means none. Mouse presence and
 * the running sets live in the shared ui_state(), which some tests set by hand.
 */
#include "framework/ui/mouse.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/ui/palette.h"
#include "framework/ui/state.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "xbase/term/color.h"

namespace ui {
namespace {

using testing::Console;

Value buttons(std::initializer_list<std::pair<const char*, const char*>> list) {
  auto a = xb::make_array();
  for (auto [id, label] : list) a->items.push_back(make_record({Value(id), Value(label)}));
  return Value(a);
}

void mouse_at(int row, int col) { xb::keyboard().set_mouse_pos(row, col); }

TEST(Mouse, BottomBarButtonsAreCentredTwoRowsTall) {
  Console c;
  const Value zones(xb::make_array());
  H_BLD24MZONES(zones, buttons({{"?", "Help"}, {"x", "Esc"}}));
  ASSERT_EQ(length(zones), 2u);
  const MouseZone help(element(zones, 1)), esc(element(zones, 2));
  EXPECT_EQ(help.id(), "?");
  EXPECT_EQ(help.top(), 23);
  EXPECT_EQ(help.bottom(), 24);
  // Each label gets a space on both sides, which is also its cargo: " Help " fills columns 33 to
  // 38, column 39 is a gap, and " Esc " fills 40 to 44.
  EXPECT_EQ(help.left(), 33);
  EXPECT_EQ(help.right(), 38);
  EXPECT_EQ(help.cargo().str(), " Help ");
  EXPECT_EQ(esc.left(), 40);
  EXPECT_EQ(esc.right(), 44);
  EXPECT_EQ(esc.cargo().str(), " Esc ");
  EXPECT_TRUE(esc.active());
  EXPECT_EQ(H_ROW24MZONES(), 23);
}

TEST(Mouse, TheBarIsPaintedWithHoverAndInactiveButtons) {
  testing::ScratchDir dir;
  Console c;
  testing::make_color_table(dir.file("CUL"), {{"BACKGROUND"}});
  H_LOADCOLORS(dir.path, "CUL");
  const Value zones(xb::make_array());
  auto list = buttons({{"?", "Help"}, {"f", "Fx"}, {"x", "Esc"}});
  // A third element is the button's active flag; a button without one is active.
  element(list, 2).arr().items.push_back(Value(false));
  H_BLD24MZONES(zones, list);
  // Zones are two rows tall but only row 24 is painted, so pointing at row 23 must still highlight
  // the label below.
  mouse_at(23, 45);  // over Esc, on the row above the help row
  H_PMESSMZONE(zones);
  EXPECT_EQ(c.bytes(24, 29, 20), "   Help   Fx   Esc  ");
  EXPECT_EQ(c.attr(24, 32), *xb::parse_color("W/N"));   // unselected
  EXPECT_EQ(c.attr(24, 39), *xb::parse_color("N/BG"));  // inactive: the help colour
  EXPECT_EQ(c.attr(24, 44), *xb::parse_color("N/W"));   // under the mouse: selected
  EXPECT_EQ(c.attr(24, 0), *xb::parse_color("N/BG"));
}

TEST(Mouse, ZonesAreFoundByIdPrefixAndActiveFlag) {
  Console c;
  Window w(H_NEWWINDOW("", Value(2), Value(2), Value(10), Value(40), Value(""), Value(), Value(), Value(), Value()));
  auto& zones = w.zones().arr().items;
  // Two zones share one rectangle and id, and only the first is inactive. The search must pass
  // over it and return number 2.
  zones.push_back(MouseZone::make("M", 3, 3, 3, 20, Value(1), false).value());
  zones.push_back(MouseZone::make("M", 3, 3, 3, 20, Value(2)).value());
  zones.push_back(MouseZone::make("X", 2, 37, 2, 39, Value("")).value());
  mouse_at(3, 10);
  auto hit = H_MZONE(w.value(), "M");
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->index, 2);
  EXPECT_EQ(hit->zone.cargo().num(), 2);
  EXPECT_FALSE(H_MZONE(w.value(), "X").has_value());
  EXPECT_TRUE(H_MOVERW(w.value()));
  // H_MSETACTIVE returns the flag as it was before the call, hence false while switching on. With
  // zone 1 active, the empty id, which matches any zone, now finds it first.
  EXPECT_FALSE(H_MSETACTIVE(w.value(), true, 1));
  EXPECT_EQ(H_MZONE(w.value(), "")->index, 1);
  EXPECT_TRUE(H_MSETACTIVE(w.value(), false, std::nullopt));  // the first zone under the mouse
  mouse_at(30, 30);
  EXPECT_FALSE(H_MOVERW(w.value()));
}

TEST(Mouse, TheCloseMarkRule) {
  Console c;
  struct Case {
    const char* type;
    bool framed;
    bool shows;
  };
  // On a framed window either "x" or "-" alone removes the close mark, and both together bring it
  // back. "I" removes it too, as does a missing frame or, after the loop, a missing mouse.
  const Case cases[] = {
      {"", true, true}, {"x", true, false}, {"-", true, false}, {"-X", true, true},
      {"I", true, false}, {"", false, false},
  };
  ui_state().mouse = true;
  for (const Case& k : cases) {
    Window w(H_NEWWINDOW(k.type, Value(2), Value(2), Value(10), Value(40), Value(""), Value(), Value(), Value(), Value()));
    if (!k.framed) w.put(Window::kFrameBlock, Value());
    EXPECT_EQ(H_MEXIT(w.value()), k.shows) << k.type << " " << k.framed;
  }
  ui_state().mouse = false;
  EXPECT_FALSE(H_MEXIT(H_NEWWINDOW("", Value(2), Value(2), Value(10), Value(40), Value(""), Value(), Value(), Value(), Value())));
}

TEST(Mouse, PresenceWaitsForStartAndReadsTheEnvironmentOnce) {
  Console c;
  EXPECT_FALSE(H_MPRESENT());  // before H_MSTART
  ::setenv("H_MOUSE", " off", 1);
  H_MSTART();
  EXPECT_FALSE(H_MPRESENT());
  ::unsetenv("H_MOUSE");
  EXPECT_FALSE(H_MPRESENT());  // cached
  // The environment is read only by H_MSTART, so a changed H_MOUSE takes effect after a new start.
  // The terminal's own answer is asked afresh on each call, as the next check shows.
  H_MSTART();
  EXPECT_TRUE(H_MPRESENT());
  c.term.set_mouse(false);
  EXPECT_FALSE(H_MPRESENT());  // the terminal has none
  c.term.set_mouse(true);
  EXPECT_FALSE(H_MPRESENT(false));
  EXPECT_TRUE(H_MEVENT(1001));
  EXPECT_TRUE(H_MEVENT(1007));
  EXPECT_FALSE(H_MEVENT(1014));
}

TEST(Mouse, MembersOfTheRunningSetUnderTheMouse) {
  Console c;
  auto member = [](int top, const char* type) {
    return H_NEWWINDOW(type, Value(top), Value(0), Value(top + 4), Value(30), Value(""), Value(), Value(), Value(),
                       Value());
  };
  // The members cover rows 0 to 4, 6 to 10 and 12 to 16, so row 7 lies in `b` alone.
  const Value a = member(0, ""), b = member(6, ""), hidden = member(12, "I");
  const Value set = make_record({a, b, hidden});
  mouse_at(7, 5);
  EXPECT_EQ(H_MMWIN(set, Value()), 2);
  EXPECT_EQ(H_MMWIN(Value(), a), 0);  // no set is running
  ui_state().multi_sets.push_back(set);
  EXPECT_EQ(H_MMWIN(Value(), a), 2);
  EXPECT_EQ(H_MMWIN(Value(), b), 0);  // only another member counts
  // This window covers the same rows as `b` but is not a member of the running set, so a click
  // there is not passed on to another member.
  EXPECT_EQ(H_MMWIN(Value(), member(6, "")), 0);
  mouse_at(13, 5);
  EXPECT_EQ(H_MMWIN(Value(), a), 0);  // members with "I" take no click
  ui_state().multi_sets.clear();
}

}  // namespace
}  // namespace ui
