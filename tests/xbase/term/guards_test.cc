/*
 * Gives the screen, cursor, colours and output device settings unlike the usual ones, changes them
 * while guard objects are alive, and checks that they are back afterwards. The first scope is left
 * by an exception, the second by reaching its end.
 */
#include "xbase/term/guards.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/term/output.h"

namespace xb {
namespace {

TEST(Guards, PutTheConsoleBackOnEveryWayOut) {
  testing::TestRuntime t;
  use_headless();
  Screen& s = screen();
  s.put(0, 0, "before", 0x1F);
  s.set_pos(3, 4);
  s.set_cursor(kCursorNone);
  ColorSet colors;
  colors.apply("W+/B,GR+/R");
  s.set_colors(colors);
  s.select_color(kEnhanced);
  const ScreenImage image = s.save(0, 0, s.max_row(), s.max_col());
  rt().settings.device = "PRINTER";

  // A type used only here, so the catch takes no other exception and a real failure still shows.
  struct Unwind {};
  try {
    ScreenGuard screen_guard;
    DeviceGuard device_guard(true);
    EXPECT_EQ(rt().settings.device, "SCREEN");
    // Reaches the screen although PRINTER was set, because the device guard has switched to
    // SCREEN.
    say(0, 0, Value("after!"), "", "N/W");
    s.set_cursor(kCursorInsert);
    s.set_colors(ColorSet{});
    s.select_color(kStandard);
    throw Unwind{};
  } catch (const Unwind&) {
  }
  EXPECT_EQ(s.save(0, 0, s.max_row(), s.max_col()), image);
  EXPECT_EQ(s.row(), 3);
  EXPECT_EQ(s.col(), 4);
  EXPECT_EQ(s.cursor(), kCursorNone);
  EXPECT_EQ(s.colors().to_string(), colors.to_string());
  EXPECT_EQ(s.color_slot(), kEnhanced);
  EXPECT_EQ(rt().settings.device, "PRINTER");
  {
    CursorGuard cursor;
    ColorGuard colour;
    s.set_pos(9, 9);
    s.select_color(kUnselected);
  }
  EXPECT_EQ(s.row(), 3);
  EXPECT_EQ(s.color_slot(), kEnhanced);
}

}  // namespace
}  // namespace xb
