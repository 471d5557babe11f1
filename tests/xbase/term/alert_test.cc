/*
 * Drives the alert box on a headless terminal, both by name through call("ALERT") and through
 * alert() directly. Keys and clicks are queued in the terminal's script before the call, because
 * the call returns only once it has an answer. When the script runs dry the wait throws
 * ScriptExhausted, and its dump shows the screen with the box still up, which is how the layout is
 * checked.
 */
#include "xbase/term/alert.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/registry.h"
#include "xbase/term/keys.h"
#include "xbase/term/screen_text.h"
#include "xbase/term/term.h"

namespace xb {
namespace {

using testing::TestRuntime;

Value retry_buttons() { return Value(make_array({Value(" Reluare "), Value(" Abandon ")})); }

TEST(Alert, BoxLayoutWhileItWaits) {
  TestRuntime t;
  HeadlessTerminal& h = use_headless();
  call("SCROLL", {});
  // The dots mark row 12 in the dump: they turn up on the fourth of the box's six lines, which
  // puts the top border on row 9 and the buttons on row 13.
  screen().put(12, 0, std::string(80, '.'), 0x07);
  const ScreenImage before = screen().save(0, 0, 24, 79);
  std::string dump;
  try {
    call("ALERT", {Value("EROARE: Fisierul FILES.DBF lipseste;Reluati ?"), retry_buttons(), Value("W+/N")});
  } catch (const ScriptExhausted& e) {
    dump = e.dump;
  }
  const std::string expected =
      "                    ┌─────────────────────────────────────┐\n"
      "                    │ EROARE: Fisierul FILES.DBF lipseste │\n"
      "                    │              Reluati ?              │\n"
      "....................│                                     │.....................\n"
      "                    │        Reluare      Abandon         │\n"
      "                    └─────────────────────────────────────┘\n";
  EXPECT_NE(dump.find(expected), std::string::npos) << dump;
  EXPECT_EQ(h.shown().cell(13, 28).attr, 0x70);  // the chosen button
  EXPECT_EQ(h.shown().cell(13, 41).attr, 0x0F);
  EXPECT_EQ(h.shown().cursor(), kCursorNone);
  EXPECT_EQ(screen().save(0, 0, 24, 79), before);  // put back even when the wait failed
}

TEST(Alert, AnswersByKeysLettersAndClicks) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    int answer;
  } cases[] = {
      {"Enter takes the first", {key::kEnter}, 1},
      {"Right then Enter", {key::kRight, key::kEnter}, 2},
      {"Right wraps round", {key::kRight, key::kRight, key::kEnter}, 1},
      {"Left wraps round", {key::kLeft, key::kEnter}, 2},
      {"Tab", {key::kTab, key::kEnter}, 2},
      {"first letter", {'a'}, 2},
      {"first letter upper case", {'R'}, 1},
      {"Esc", {key::kEsc}, 0},
      {"other keys do nothing", {'x', -3, key::kEnter}, 1},
  };
  for (const Case& c : cases) {
    TestRuntime t;
    HeadlessTerminal& h = use_headless();
    for (int k : c.keys) h.script().key(k);
    EXPECT_EQ(alert("Fisier ocupat", {" Reluare ", " Abandon "}), c.answer) << c.what;
  }
  TestRuntime t;
  HeadlessTerminal& h = use_headless();
  // Buttons on row 13: "  Reluare  " in columns 27-37, "  Abandon  " in 40-50.
  h.script().click(12, 30).click(13, 39).click(13, 44);
  // The first click is a row too high and the second falls in the gap at columns 38-39, so both
  // are ignored and the third answers.
  EXPECT_EQ(alert("Fisier ocupat", {" Reluare ", " Abandon "}), 2);  // SET EVENTMASK does not matter
  EXPECT_EQ(screen().cell(13, 44).ch, ' ');
}

TEST(Alert, DefaultsWrappingAndTimeLimit) {
  TestRuntime t;
  HeadlessTerminal& h = use_headless();
  h.script().key(key::kEnter);
  EXPECT_EQ(call("ALERT", {Value("Gata")}).num(), 1);  // one "Ok" button
  // The Enter above is already used up, so only the limit in the fourth argument can end this
  // wait; it answers 0 with the clock two seconds on.
  EXPECT_EQ(call("ALERT", {Value("Asteptati"), Value(), Value(), Value(2)}).num(), 0);
  EXPECT_DOUBLE_EQ(rt().clock().monotonic(), 2.0);
  std::string dump;
  try {
    // A text line holds at most 60 characters: the x's split into 60 and 40, the y's do not fit
    // after those 40 (40 + 1 + 30 = 71), and the semicolon forces a new line.
    alert(std::string(100, 'x') + " " + std::string(30, 'y') + ";scurt", {"Ok"});
  } catch (const ScriptExhausted& e) {
    dump = e.dump;
  }
  EXPECT_NE(dump.find("│ " + std::string(60, 'x') + " │"), std::string::npos) << dump;
  const std::string ten(10, ' '), fifteen(15, ' ');
  EXPECT_NE(dump.find("│ " + ten + std::string(40, 'x') + ten + " │"), std::string::npos) << dump;  // lines are centred
  EXPECT_NE(dump.find("│ " + fifteen + std::string(30, 'y') + fifteen + " │"), std::string::npos) << dump;
  EXPECT_NE(dump.find("scurt"), std::string::npos) << dump;
}

}  // namespace
}  // namespace xb
