/*
 * Checks how H_END stops the program: what it shows, what it waits for, what it writes to standard
 * output and which exit code results. A scripted Console stands in for keyboard, mouse and screen,
 * and exit_code_of runs the call and catches its end. Keys must be queued before the call, since
 * nothing can be typed once H_END waits. Whether set_framework_started was called decides between
 * the bottom screen row and an alert box.
 */
#include "framework/services/end.h"

#include <gtest/gtest.h>

#include "framework/ui/ui_support.h"
#include "xbase/runtime.h"

namespace services {
namespace {

using ui::testing::Console;
using ui::testing::exit_code_of;

TEST(End, MessageCodesShowAndWriteTheirLines) {
  struct Case {
    int code;
    const char* row;      // the bottom row once started
    const char* console;  // standard output
    int error_tones;
  };
  // The screen row gets "..." after the message, the console does not. Code 0 also writes no final
  // newline and no "EROARE: " prefix.
  const Case cases[] = {
      {0, "Gata...", "\n\nGata", 0},
      {1, "EROARE: Gata...", "\n\nEROARE: Gata\n", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    // A new Console for each case keeps the output and the tone count of one case out of the next.
    Console c;
    set_framework_started();
    c.script().key("Enter");
    EXPECT_EQ(exit_code_of([&] { H_END(k.code, "Gata"); }), k.code);
    EXPECT_NE(c.row_text(24).find(k.row), std::string::npos) << c.row_text(24);
    EXPECT_EQ(c.console(), k.console);
    EXPECT_EQ(c.tones(349), k.error_tones);
  }
}

TEST(End, TheMessageWaitsThroughMouseMovesForAKeyOrAClick) {
  Console c;
  c.mouse_on();
  xb::rt().settings.event_mask = 239;  // as the program sets it: moves too
  set_framework_started();
  // The order matters: had a move ended the wait, the press would still be in the script and the
  // check for an empty script would fail.
  c.script().move(3, 3).move(10, 40).press(10, 40);
  EXPECT_EQ(exit_code_of([] { H_END(1, "Gata"); }), 1);
  EXPECT_TRUE(c.script().empty());  // the click ended the wait, not the moves
}

TEST(End, CentresTheMessageFromColumnOne) {
  Console c;
  set_framework_started();
  c.script().key("Enter");
  exit_code_of([] { H_END(0, "ab"); });
  // 78 columns from column 1: "ab..." (5) centred leaves 36 blanks before.
  EXPECT_EQ(c.bytes(24, 0, 42), std::string(37, ' ') + "ab...");
}

TEST(End, RoutineLinesStartAtTheCallerForCodeTwoAndThreeLevelsUpForCodeThree) {
  for (int code : {2, 3}) {
    SCOPED_TRACE(code);
    Console c;
    set_framework_started();
    c.script().key("Enter");
    exit_code_of([code] {
      // The frames must still be alive when H_END runs, as it lists them from the innermost
      // outwards. Code 2 lists all three; code 3 leaves out A_TREIA and A_DOUA and begins at
      // PRIMA.
      xb::CallFrame outer("PRIMA", 10);
      xb::CallFrame middle("A_DOUA", 20);
      xb::CallFrame inner("A_TREIA", 30);
      H_END(code, "Stop");
    });
    const std::string expected =
        code == 2 ? "\n\nEROARE: Stop\nApelat din A_TREIA(30)  \nApelat din A_DOUA(20)  \nApelat din PRIMA(10)  \n"
                  : "\n\nEROARE: Stop\nApelat din PRIMA(10)  \n";
    EXPECT_EQ(c.console(), expected);
  }
}

TEST(End, ABatchCallShowsNothingButKeepsTheConsoleAndCode) {
  Console c;
  set_framework_started();
  // The variable APELBAT marks a batch call. No key is scripted here, so the end has to come
  // without a wait.
  xb::rt().vars.declare_private("APELBAT", xb::Value(true));
  EXPECT_EQ(exit_code_of([] { H_END(1, "Stop"); }), 1);  // no key awaited
  EXPECT_EQ(c.console(), "\n\nEROARE: Stop\n");
  EXPECT_EQ(c.row_text(24), std::string(80, ' '));
}

TEST(End, RestoresTheStartScreenCursorAndErrorBlock) {
  Console c;
  xb::Screen& s = c.screen();
  s.put(3, 3, "start", 0x07);
  s.set_pos(7, 12);
  const xb::Value before_block(xb::make_block([](std::span<const xb::Value>) { return xb::Value(); }));
  // The state must be saved before the next lines replace the error block and overwrite the
  // screen; that is the state H_END goes back to.
  save_stop_state(before_block);
  xb::rt().error_block = xb::Value(xb::make_block([](std::span<const xb::Value>) { return xb::Value(1); }));
  s.fill(0, 0, 24, 79, '#', 0x1F);
  set_framework_started();
  c.script().key("Enter");
  EXPECT_EQ(exit_code_of([] { H_END(0, "Iesire"); }), 0);
  EXPECT_EQ(c.bytes(3, 3, 5), "start");
  EXPECT_EQ(c.at(10, 10), ' ');
  EXPECT_EQ(s.row(), 7);
  // The row is restored but the column is not: the cursor was saved at column 12 and ends at 0.
  EXPECT_EQ(s.col(), 0);
  // Compares identity, since two different blocks could return equal values.
  EXPECT_TRUE(xb::rt().error_block.same_shared(before_block));
}

TEST(End, HooksRunInOrderAndASecondEndOnlyWritesItsLinesAndTheEndLine) {
  Console c;
  set_framework_started();
  std::vector<std::string> calls;
  EndHooks& hooks = end_state().hooks;
  hooks.close_printer = [&] { calls.push_back("printer"); };
  hooks.log = [&](int code, const std::string& m) {
    calls.push_back("log " + std::to_string(code) + " " + m);
    EXPECT_EQ(xb::rt().vars.get("X_OPER").str_or(), "!");
    // Calls H_END from within H_END. The inner call decides the result: exit code 1 instead of 2,
    // and its lines alone on the console, because the outer call had not yet written its own.
    H_END(1, "Jurnal");  // the log itself fails
  };
  hooks.application_end = [&](int) { calls.push_back("end"); };
  c.script().key("Enter");
  EXPECT_EQ(exit_code_of([] { H_END(2, "Prima"); }), 1);
  // The second end skips the screen and the log, but the application still
  // writes its end line, once.
  EXPECT_EQ(calls, (std::vector<std::string>{"printer", "log 2 Prima", "end"}));
  EXPECT_EQ(c.console(), "\n\nEROARE: Jurnal\n");
}

TEST(End, WithoutAMessageOnlyTheCodeCounts) {
  Console c;
  EXPECT_EQ(exit_code_of([] { H_END(); }), 0);
  EXPECT_EQ(exit_code_of([] { xb::call("H_END", {xb::Value(1)}); }), 1);
  // The two ends together leave a single newline, and neither waits for a key.
  EXPECT_EQ(c.console(), "\n");
}

TEST(End, BeforeStartUpTheMessageGoesToTheAlertBox) {
  Console c;
  std::string shown;
  // Takes the screen at 0.5 while the box is still up; the key that closes it comes at 1. With the
  // times reversed there would be no box left to capture.
  c.clock->at(0.5, [&] { shown = c.term.dump(); });
  c.script().at(1).key("Enter");
  EXPECT_EQ(exit_code_of([] { H_END(1, "Fisier lipsa"); }), 1);
  EXPECT_NE(shown.find("EROARE: Fisier lipsa..."), std::string::npos) << shown;
  EXPECT_EQ(c.row_text(24), std::string(80, ' '));
  EXPECT_TRUE(c.script().empty());
}

TEST(End, StartedFlagIsSetOnceThroughStoredExpressions) {
  Console c;
  EXPECT_FALSE(xb::call("H_ZOVASTARTED", {}).logical());
  EXPECT_TRUE(xb::call("H_ZOVASTARTED", {xb::Value(true)}).logical());
  // Passing false does not clear the flag; it still reads as true.
  EXPECT_TRUE(xb::call("H_ZOVASTARTED", {xb::Value(false)}).logical());
}

}  // namespace
}  // namespace services
