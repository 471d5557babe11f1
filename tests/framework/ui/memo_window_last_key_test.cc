// The memo window remembers its last key like every window: a memo run
// alone keeps the key that ended it, and in a set of windows Shift Tab in
// a memo goes to the member before it instead of ending the set.
#include <gtest/gtest.h>

#include "framework/ui/drivers.h"
#include "framework/ui/memo_window.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "xbase/term/keys.h"

namespace ui {
namespace {

using xb::Value;

Value memo_window_for_last_key(int top, const std::string& text) {
  const auto settings = xb::make_array({Value("E"), Value(4), Value(false), Value(true), Value(30), Value(66)});
  return H_NEWMEMO("", Value(top), Value(0), Value(top + 5), Value(40), Value("Nota"), Value(), Value(text),
                   Value(settings));
}

TEST(MemoWindowLastKey, TheKeyThatEndedTheRun) {
  testing::Console c;
  for (const char* ending : {"Esc", "Ctrl+W"}) {
    const Value w = memo_window_for_last_key(2, "abc");
    c.script().keys("x").key(ending);
    H_POPUPWINDOW(w);
    EXPECT_EQ(Window(w).last_key(), std::string(ending) == "Esc" ? xb::key::kEsc : xb::key::kCtrlW) << ending;
  }
}

TEST(MemoWindowLastKey, ShiftTabInASetGoesToTheMemoBefore) {
  testing::Console c;
  const Value first = memo_window_for_last_key(2, "unu");
  const Value second = memo_window_for_last_key(10, "doi");
  c.script().key("Shift+Tab").keys("x").key("Ctrl+W");
  EXPECT_TRUE(H_MULTIWINDOW(Value(xb::make_array({first, second})), Value(), Value(2)).logical_or(false));
  EXPECT_EQ(memo_text(first), "xunu");
  EXPECT_EQ(memo_text(second), "doi");
}

}  // namespace
}  // namespace ui
