/*
 * Runs the message window with a row of buttons on a headless console and checks its placing, its
 * keys and clicks, and the screen it leaves behind. dialog() builds the window record and
 * H_CREATEWINDOW draws it, while H_POPUPWINDOW also reads the scripted input until the window
 * ends, so the keys go into the script before that call. The chosen button comes back through the
 * state array, not through the result.
 */
#include "framework/ui/options.h"

#include <gtest/gtest.h>

#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"

namespace ui {
namespace {

using testing::Console;

Value dialog(const Value& state, const std::string& title = "") {
  const Value items = make_record({make_record({Value("Continuati ?")}), make_record({Value(" Da "), Value(" Nu ")})});
  return H_NEWOPTIONS("", Value(), Value(), Value(), Value(), Value(title), Value(), items, state);
}

// The width is the 12 letters of the text plus 4, so the last column is 31 + 16 - 1 = 46. The
// buttons take 4 + 2 + 4 = 10 columns and start 3 inside the edge. A click zone has the button's
// columns and one row more above and below; a title adds two rows.
TEST(Options, GeometryCentresTextAndButtons) {
  Console c;
  Window w(dialog(make_record({Value(1)})));
  H_CREATEWINDOW(w.value());
  EXPECT_EQ(w.top(), 9);
  EXPECT_EQ(w.bottom() - w.top() + 1, 6);
  EXPECT_EQ(w.left(), 31);
  EXPECT_EQ(w.right() - w.left() + 1, 16);
  EXPECT_EQ(c.bytes(10, 33, 12), "Continuati ?");
  EXPECT_EQ(c.bytes(12, 34, 4), " Da ");
  EXPECT_EQ(c.bytes(12, 40, 4), " Nu ");
  const MouseZone second(element(w.zones(), 2));
  EXPECT_EQ(second.top(), 11);
  EXPECT_EQ(second.bottom(), 13);
  EXPECT_EQ(second.left(), 40);
  EXPECT_EQ(second.right(), 43);
  Window titled(dialog(Value(), "Intrebare"));
  H_CREATEWINDOW(titled.value());
  EXPECT_EQ(titled.bottom() - titled.top() + 1, 8);
}

TEST(Options, ButtonsMoveRoundAndTheChoiceStaysInTheState) {
  struct Case {
    const char* name;
    std::function<void(xb::KeyScript&)> keys;
    bool result;
    int button;
    const char* hand_over;
  };
  const std::vector<Case> cases = {
      {"left from the first", [](xb::KeyScript& s) { s.key("Left").key("Enter"); }, true, 2, ""},
      {"right from the last", [](xb::KeyScript& s) { s.key("End").key("Right").key("Enter"); }, true, 1, ""},
      {"click on Nu", [](xb::KeyScript& s) { s.click(12, 41); }, true, 2, "E"},
      {"click on the close mark", [](xb::KeyScript& s) { s.key("Right").click(9, 44); }, false, 2, ""},
      {"esc", [](xb::KeyScript& s) { s.key("Esc"); }, false, 1, ""},
      {"a wrong key signals", [](xb::KeyScript& s) { s.keys("q").key("Enter"); }, true, 1, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Console c;
    c.mouse_on();
    // The window works on this same array, so the moved choice can be read here after the pop-up
    // has ended.
    const Value state = make_record({Value(1)});
    const Value w = dialog(state);
    k.keys(c.script());
    EXPECT_EQ(H_POPUPWINDOW(w).logical_or(false), k.result);
    EXPECT_EQ(element(state, 1).num(), k.button);
    EXPECT_EQ(Window(w).hand_over(), k.hand_over);
  }
}

TEST(Options, EndingOnEscLeavesTheScreenAsItWas) {
  Console c;
  c.mouse_on();
  const Value caller =
      H_NEWWINDOW("", Value(0), Value(0), Value(23), Value(79), Value("Apelant"), Value(), Value(), Value(), Value());
  H_CREATEWINDOW(caller);
  H_ACTWINDOW(caller);
  const xb::ScreenImage before = c.whole();
  c.script().key("Right").key("Esc");
  // The fallback is true so that a nil result fails as well.
  EXPECT_FALSE(H_POPUPWINDOW(dialog(Value())).logical_or(true));
  EXPECT_TRUE(c.whole() == before);
}

}  // namespace
}  // namespace ui
