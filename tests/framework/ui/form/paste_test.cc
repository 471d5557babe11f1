// Typing a text into a field: the clipboard (Ctrl V) and the calculator's
// way (Ctrl Y, the number through the field's picture, ".").
#include "framework/ui/form/paste.h"

#include <gtest/gtest.h>

#include "framework/ui/form/form_support.h"
#include "framework/ui/form/state.h"
#include "framework/ui/mouse.h"
#include "framework/ui/state.h"
#include "platform/clipboard.h"
#include "xbase/stdlib/transform.h"

namespace ui::form {
namespace {

using testing::Form;
using testing::var;
using ui::testing::Console;

TEST(Paste, KeysOfAText) {
  struct Case {
    const char* text;
    char type;
    std::size_t max;
    const char* keys;
  };
  // Only the first line counts, and tabs and control characters are dropped before the cut to max.
  // For a number the grouping signs go and the decimal sign stays as written: with both signs
  // present the later one is the decimal, so "1.234,56" gives "1234,56", while a sign that
  // repeats, as in "1,234,567", is grouping throughout.
  const std::vector<Case> cases = {
      {"abc\r\ndef", 'C', 10, "abc"},    {"abc\ndef", 'C', 10, "abc"},        {"a\tb\x01" "c", 'C', 10, "abc"},
      {"abcdefghijk", 'C', 5, "abcde"},  {"12,5", 'N', 10, "12,5"},           {"1.234,56", 'N', 10, "1234,56"},
      {"1,234.56", 'N', 10, "1234.56"},  {"1,234,567", 'N', 12, "1234567"},  {"1.234.567", 'N', 12, "1234567"},
      {"  1,234.56", 'N', 10, "1234.56"}, {"12\r\n34", 'N', 10, "12"},        {"", 'C', 10, ""},
  };
  for (const Case& k : cases) EXPECT_EQ(paste_keys(k.text, k.type, k.max), k.keys) << k.text;
}

TEST(Paste, CtrlVTypesTheClipboardIntoTheField) {
  struct Case {
    const char* clipboard;
    Value initial;
    const char* picture;
    Value want;
    bool refused;
  };
  // Both ways of writing 1234.56 must reach the same number. Letters offered to a numeric field
  // and an empty clipboard leave nothing to type: the field keeps its value and one warning tone
  // sounds, which the count at the end of the loop checks.
  const std::vector<Case> cases = {
      {"Popescu\r\nIon", Value("          "), "", Value("Popescu   "), false},
      {"1.234,56", Value::number(0, 2, 10), "999,999.99", Value(1234.56), false},
      {"1,234.56", Value::number(0, 2, 10), "999,999.99", Value(1234.56), false},
      {"abc", Value::number(7, 2, 10), "999,999.99", Value(7), true},
      {"", Value("x         "), "", Value("x         "), true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.clipboard);
    Console c;
    platform::set_clipboard_text(k.clipboard);
    Form f({{"F", k.initial, k.picture, kValid, ""}});
    c.script().key("Ctrl+V").key("Enter");
    EXPECT_TRUE(f.run().logical_or(false));
    if (k.want.is_number()) {
      EXPECT_DOUBLE_EQ(var("F").num(), k.want.num());
    } else {
      EXPECT_EQ(var("F").str(), k.want.str());
    }
    EXPECT_EQ(c.tones(150), k.refused ? 1 : 0);
  }
}

TEST(Paste, TheCalculatorsNumberKeepsItsThousands) {
  Console c;
  // As the program runs: with CONFIRM on, the field is not left when the
  // number fills it, so the "." after it stays in the field.
  xb::rt().settings.confirm = true;
  Form f({{"F", Value::number(5, 2, 10), "999,999.99", kValid, ""}});
  // The key's block runs while F is being read, so active_get() is that field. The order matters:
  // Ctrl Y comes ahead of the number because the field still holds 5.00, and the "." comes last.
  // The picture turns 1234.56 into text with a thousands comma, which must not cut the number
  // short at 1.
  H_SETGLOBALKEY(H_NEWKEY(Value(xb::key::f_key(10)), "", native([](std::span<const Value>) {
                            xb::Keyboard& kb = xb::keyboard();
                            kb.put(xb::key::kCtrlY);
                            type_into_field(*active_get(), xb::transform(Value::number(1234.56, 2), "999,999.99"));
                            kb.put('.');
                            return Value();
                          })));
  c.script().key(xb::key::f_key(10)).key("Enter");
  EXPECT_TRUE(f.run().logical_or(false));
  EXPECT_DOUBLE_EQ(var("F").num(), 1234.56);
}

TEST(Paste, TheUtilityEditionHasNoPaste) {
  Console c;
  c.mouse_on();
  set_linux_edition(true);
  platform::set_clipboard_text("abc");
  Form f({{"F", Value("     "), "", kValid, ""}});
  // The window is held in w so that its mouse zones can still be looked through once the form has
  // ended. The clipboard does hold a text, so the unchanged blanks come from the edition and not
  // from an empty paste.
  const Value w = f.window();
  c.script().key("Ctrl+V").key("Enter");
  EXPECT_TRUE(H_POPUPWINDOW(w).logical_or(false));
  EXPECT_EQ(var("F").str(), "     ");
  for (std::size_t i = 1; i <= length(Window(w).zones()); ++i) EXPECT_NE(MouseZone(element(Window(w).zones(), i)).id(), "P");
}

}  // namespace
}  // namespace ui::form
