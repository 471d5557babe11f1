/*
 * Checks how values become text and where that text goes. display_text is tested alone; say and
 * the DEV routines are then followed to the headless screen, or to a recording printer once the
 * device setting names it.
 */
#include "xbase/term/output.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/registry.h"
#include "xbase/term/term.h"

namespace xb {
namespace {

std::string row(int r, int from, int n) {
  std::string out;
  for (int c = from; c < from + n; ++c) out += static_cast<char>(screen().cell(r, c).ch);
  return out;
}

TEST(Output, ValuesShowAsTheClassicConsoleShowsThem) {
  testing::TestRuntime t;
  struct Case {
    Value value;
    const char* text;
  } cases[] = {
      {Value("a\x01z"), "a\x01z"},
      {Value(12), "        12"},
      {Value::number(12.5, 2, 8), "   12.50"},
      {Value(Date::from_ymd(2025, 1, 15)), "15/01/2025"},
      {Value(true), "T"},
      {Value(false), "F"},
      {Value(), "NIL"},
  };
  // A number with no width of its own is padded to ten columns, so 12 gets eight spaces; one made
  // with width 8 and two decimals keeps them.
  for (const Case& c : cases) EXPECT_EQ(display_text(c.value), c.text);
}

TEST(Output, SayWithPictureAndColourAndTheDevice) {
  testing::TestRuntime t;
  use_headless();
  // @E swaps point and comma. The ten characters from column 3 leave the cursor at 13.
  say(2, 3, Value::number(1234.5, 2, 10), "@E 999,999.99", "GR+/B");
  EXPECT_EQ(row(2, 3, 10), "  1.234,50");
  EXPECT_EQ(screen().cell(2, 3).attr, 0x1E);
  EXPECT_EQ(screen().col(), 13);
  call("DEVPOS", {Value(4), Value(0)});
  call("DEVOUTPICT", {Value("abc"), Value("@!")});
  EXPECT_EQ(row(4, 0, 3), "ABC");

  struct Printer : DeviceSink {
    std::string log;
    void pos(int r, int c) override {
      log += '@';
      log += std::to_string(r);
      log += ',';
      log += std::to_string(c);
      log += ' ';
    }
    void out(std::string_view bytes) override { log += std::string(bytes) + " "; }
  } printer;
  term().printer = &printer;
  rt().settings.device = "PRINTER";
  say(5, 6, Value("x"));
  call("DISPOUT", {Value("on screen")});  // DISPOUT ignores the device
  rt().settings.device = "SCREEN";
  EXPECT_EQ(printer.log, "@5,6 x ");
  // The text starts at column 3, right after ABC, because the say to the printer did not move the
  // screen cursor.
  EXPECT_EQ(row(4, 3, 9), "on screen");
  // The terminal holds a plain pointer to a local object, so it is cleared before that object goes
  // away.
  term().printer = nullptr;
}

}  // namespace
}  // namespace xb
