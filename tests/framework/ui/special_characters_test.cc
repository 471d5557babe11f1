// The special characters table: its pages as the memo window's F1 shows
// them, and the memo's text goes on being edited at the cursor afterwards.
#include "framework/ui/special_characters.h"

#include <gtest/gtest.h>

#include "framework/ui/drivers.h"
#include "framework/ui/memo_window.h"
#include "framework/ui/ui_support.h"
#include "xbase/term/key_script.h"

namespace ui {
namespace {

using xb::Value;

// Pages count from 0. The first has a heading and 26 characters, each as its byte and decimal
// code, so 0x8f goes with 143. A page number past the last gives the heading alone.
TEST(SpecialCharacters, FourPagesOfCharacterAndCode) {
  ASSERT_EQ(special_character_pages().size(), 4u);
  const std::vector<std::string> first = special_character_lines(0);
  ASSERT_EQ(first.size(), 27u);
  EXPECT_EQ(first[0], "Car  Cod");
  EXPECT_EQ(first[1], "\x8f    143");
  EXPECT_EQ(special_character_lines(3).back(), "\xa7    167");
  EXPECT_EQ(special_character_lines(4), std::vector<std::string>{"Car  Cod"});
}

TEST(SpecialCharacters, TheMemosF1ShowsThemAndEditingGoesOn) {
  testing::Console c;
  // Each run builds its own memo, so the second does not reuse the one that the exception cut
  // short.
  const auto memo = [] {
    const auto settings = xb::make_array({Value("E"), Value(4), Value(false), Value(true), Value(30), Value(66)});
    return H_NEWMEMO("", Value(2), Value(0), Value(12), Value(40), Value("Nota"), Value(), Value("abc"),
                     Value(settings));
  };
  c.script().key("F1").key("Enter");
  std::string shown;
  try {
    // The keys run out while the table is open, and the exception's dump tells what was shown.
    H_POPUPWINDOW(memo());
  } catch (const xb::ScriptExhausted& e) {
    shown = e.dump;
  }
  EXPECT_NE(shown.find("Caractere speciale 1"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Car  Cod"), std::string::npos) << shown;

  const Value w = memo();
  // Right puts the cursor after "a"; the byte typed once the table is closed must go in there.
  c.script().key("Right").key("F1").key("Esc").keys("\x8f").key("Ctrl+W");
  ASSERT_TRUE(H_POPUPWINDOW(w).logical_or(false));
  // The literal is split because b and c are hexadecimal digits and would be read as part of the
  // escape.
  EXPECT_EQ(memo_text(w), "a\x8f" "bc");
}

}  // namespace
}  // namespace ui
