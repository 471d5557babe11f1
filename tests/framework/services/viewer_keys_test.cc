// The key loop of a showing window: its buttons, the keys they give and
// the keys that end it.
#include "framework/services/viewer_keys.h"

#include <gtest/gtest.h>

#include "framework/ui/drivers.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "xbase/term/keys.h"

namespace services {
namespace {

using ui::testing::Console;
using xb::Value;

Value shown_window() {
  const Value w = ui::H_NEWWINDOW("", Value(3), Value(10), Value(10), Value(60), Value("Pagina"), Value(), Value(),
                                  Value(), Value());
  ui::H_BEGWINDOW(w);
  return w;
}

// The column of a button's label on the bottom bar (-1 when not shown).
int button_col(Console& c, const std::string& label) {
  // The label is searched with a blank on either side, and adding 1 steps over the leading one. If
  // the bar began " Fx   <   >   Esc ", the match for ">" would be at 9 and the click would go to
  // column 10.
  const std::string bar = c.row_text(24);
  const auto at = bar.find(" " + label + " ");
  return at == std::string::npos ? -1 : static_cast<int>(at) + 1;
}

TEST(ViewerKeys, ButtonsByRequestAndTheKeysTheyGive) {
  // True adds the paging buttons, an empty value or false leaves Fx and Esc, and an array of
  // records puts its own buttons in place of these.
  const struct {
    Value zones;
    const char* bar;
    const char* label;  // the button clicked ("" a key instead)
    int result;
  } cases[] = {
      {Value(true), " Fx   <   >   Esc ", ">", xb::key::kPgDn},
      {Value(true), " Fx   <   >   Esc ", "<", xb::key::kPgUp},
      {Value(true), " Fx   <   >   Esc ", "Esc", xb::key::kEsc},
      {Value(), " Fx   Esc ", "", 'a'},
      {Value(false), " Fx   Esc ", "Esc", xb::key::kEsc},
      {Value(xb::make_array({ui::make_record({Value("d"), Value("Urmator")})})), " Urmator ", "Urmator",
       xb::key::kPgDn},
  };
  for (const auto& k : cases) {
    Console c;
    c.mouse_on();
    const Value w = shown_window();
    // The first call is there to get the bar drawn: "z" belongs to no button, comes back unchanged
    // and ends the call. The columns for the click are then read from the screen.
    c.script().keys("z");
    EXPECT_EQ(X_READVWK(w, k.zones), 'z');
    const std::string bar = c.row_text(24);
    EXPECT_NE(bar.find(k.bar), std::string::npos) << bar;
    if (*k.label == 0) {
      c.script().keys("a");
    } else {
      const int col = button_col(c, k.label);
      ASSERT_GE(col, 0) << k.label;
      c.script().click(24, col);
    }
    EXPECT_EQ(X_READVWK(w, k.zones), k.result) << k.bar << " " << k.label;
  }
}

TEST(ViewerKeys, FxOpensTheFunctionKeyHelpAndTheLoopGoesOn) {
  Console c;
  c.mouse_on();
  const Value w = shown_window();
  c.script().keys("z");
  // Draws the bar, so that button_col can find "Fx" below.
  X_READVWK(w, Value(true));
  std::string title;
  // The look at the screen is timed between the click and the Esc at 3. That Esc closes only the
  // help; the loop goes on and returns the PgDn given at 4.
  c.clock->at(2, [&] {
    for (int r = 0; r < 24 && title.empty(); ++r) {
      if (c.row_text(r).find("Taste functionale") != std::string::npos) title = "shown";
    }
  });
  c.script().click(24, button_col(c, "Fx")).at(3).key("Esc").at(4).key("PgDn");
  EXPECT_EQ(X_READVWK(w, Value(true)), xb::key::kPgDn);
  EXPECT_EQ(title, "shown");
}

}  // namespace
}  // namespace services
