#include "xbase/term/keyboard.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/test_runtime.h"
#include "xbase/registry.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/term/virtual_clock.h"

namespace xb {
namespace {

using testing::TestRuntime;

// A test runtime on a headless terminal with a virtual clock.
struct Console {
  Console() : headless(use_headless()) {
    auto c = std::make_unique<VirtualClock>();
    clock = c.get();
    t.runtime.set_clock(std::move(c));
  }
  TestRuntime t;
  HeadlessTerminal& headless;
  VirtualClock* clock;
  Keyboard& kb = keyboard();
  KeyScript& script = headless.script();

  std::vector<int> drain(int mask = key::kMaskAll) {
    std::vector<int> out;
    while (int k = kb.inkey(std::nullopt, mask)) out.push_back(k);
    return out;
  }
};

TEST(Keyboard, ScriptedKeysReadBackAsTheirInkeyCodes) {
  Console c;
  c.script.key("F1").key("F4").key("F10").key("F11").key("F12");
  c.script.key("Shift+F1").key("Shift+F10").key("Ctrl+F1").key("Ctrl+F3").key("Alt+F1").key("Alt-F10").key("Alt+F12");
  c.script.key("Alt+A").key("Alt+S").key("Alt+L").key("Alt+C").key("Alt+V").key("Alt+M").key("Alt+T").key("Alt+X");
  c.script.key("Ctrl+L").key("Ctrl+N").key("ctrl+y").key("Ctrl+W").key("Ctrl+Enter").key("Alt+Enter");
  c.script.key("Up").key("Down").key("Left").key("Right").key("Home").key("End").key("PgUp").key("PgDn");
  c.script.key("Ctrl+PgUp").key("Ctrl+PgDn").key("Ctrl+Left").key("Ctrl+Right").key("Ins").key("Del");
  c.script.key("Backspace").key("Tab").key("Shift+Tab").key("Enter").key("Esc").keys("aZ\xA5");
  c.script.click(10, 20).click(11, 21, InputEvent::kRight).wheel(true, 3, 4).wheel(false, 5, 6).move(7, 8);
  const std::vector<int> expected = {
      28,   -3,   -9,   -40,  -41,  -10,  -19,  -20,  -22,  -30,  -39,  -47,  286,  287,  294,  302,  303,
      306,  276,  301,  524,  526,  537,  535,  10,   284,  5,    24,   19,   4,    1,    6,    18,   3,
      31,   30,   26,   2,    22,   7,    8,    9,    271,  13,   27,   'a',  'Z',  0xA5, 1002, 1003, 1004,
      1005, 1014, 1015, 1001,
  };
  EXPECT_EQ(c.drain(), expected);
  EXPECT_EQ(c.kb.mouse_row(), 7);
  EXPECT_EQ(c.kb.mouse_col(), 8);
  EXPECT_EQ(c.kb.last_key(), 1001);
}

TEST(Keyboard, MouseClickAndWheelThroughInkeyWithTheEventMask) {
  Console c;
  c.script.key("Enter").click(10, 20).wheel(false, 12, 22).key("Esc");
  // SET EVENTMASK starts at keyboard only: mouse events are read and dropped.
  EXPECT_EQ(call("INKEY", {}).num(), 13);
  EXPECT_EQ(call("INKEY", {}).num(), 27);
  EXPECT_EQ(call("MROW", {}).num(), 12);  // the position followed anyway
  EXPECT_EQ(call("MCOL", {}).num(), 22);

  c.script.wait(1).click(10, 20).move(1, 1).wheel(false, 12, 22).click(4, 5, InputEvent::kRight).key("Esc");
  EXPECT_EQ(call("SETEVENTMASK", {Value(239)}).num(), 128);  // all but right releases
  EXPECT_EQ(call("INKEY", {Value(0)}).num(), 1002);
  EXPECT_EQ(call("MROW", {}).num(), 10);
  EXPECT_EQ(call("MCOL", {}).num(), 20);
  EXPECT_TRUE(call("MLEFTDOWN", {}).logical());
  EXPECT_EQ(call("INKEY", {Value(0)}).num(), 1003);
  EXPECT_FALSE(call("MLEFTDOWN", {}).logical());
  EXPECT_EQ(call("INKEY", {Value(0), Value(238)}).num(), 1015);  // 238: the move is dropped
  EXPECT_EQ(call("INKEY", {Value(0)}).num(), 1004);
  EXPECT_TRUE(call("MRIGHTDOWN", {}).logical());
  EXPECT_EQ(call("INKEY", {Value(0)}).num(), 27);  // the right release was dropped
  EXPECT_FALSE(call("MRIGHTDOWN", {}).logical());
  EXPECT_EQ(call("LASTKEY", {}).num(), 27);
}

TEST(Keyboard, SecondPressWithinTheDoubleClickIntervalIsADoubleClick) {
  Console c;
  c.kb.set_double_click_interval(0.2);
  c.script.double_click(5, 5);                             // at once
  c.script.wait(0.1).press(5, 5).release(5, 5);            // a third press starts over
  c.script.wait(0.5).press(5, 5).wait(0.3).press(5, 5);    // too slow
  c.script.wait(0.5).press(5, 5).wait(0.1).press(5, 6);    // another cell
  c.script.wait(0.5).click(8, 8, InputEvent::kRight).wait(0.15).click(8, 8, InputEvent::kRight);
  std::vector<int> got;
  for (int i = 0; i < 14; ++i) got.push_back(c.kb.inkey(0.0, key::kMaskAll));
  const std::vector<int> expected = {1002, 1003, 1006, 1003, 1002, 1003, 1002, 1002, 1002, 1002, 1004, 1005, 1007, 1005};
  EXPECT_EQ(got, expected);
}

TEST(Keyboard, ClearTypeaheadKeepsTheScriptAndKeyboardStuffsCodesAboveTwoFiftyFive) {
  Console c;
  c.script.key("F4").keys("x");
  call("KEYBOARD", {Value("ab")});
  EXPECT_EQ(call("NEXTKEY", {}).num(), 'a');
  call("__CLEARTYPEAHEAD", {});
  EXPECT_EQ(c.kb.inkey(), -3);  // the script was not eaten
  // A scripted event already seen by NEXTKEY survives CLEAR TYPEAHEAD too.
  EXPECT_EQ(c.kb.next_key(), 'x');
  call("HB_KEYCLEAR", {});
  EXPECT_EQ(c.kb.inkey(), 'x');

  auto codes = make_array({Value(537), Value("12,5"), Value(13)});
  call("KEYBOARD", {Value("zzz")});
  call("KEYBOARD", {Value(codes)});  // KEYBOARD empties the buffer first
  call("HB_KEYPUT", {Value(1002)});
  call("HB_KEYPUT", {Value("!")});
  EXPECT_EQ(c.drain(), (std::vector<int>{537, '1', '2', ',', '5', 13, 1002, '!'}));

  c.kb.put('b');
  c.kb.unget(-8);  // put back at the front
  EXPECT_EQ(c.kb.inkey(), -8);
  EXPECT_EQ(c.kb.inkey(), 'b');
  // A scripted key a reader took and put back is still arrived input: CLEAR
  // TYPEAHEAD keeps it as it keeps the script.
  c.script.keys("q");
  EXPECT_EQ(c.kb.inkey(), 'q');
  c.kb.put('z');
  c.kb.unget('q');
  call("__CLEARTYPEAHEAD", {});
  EXPECT_EQ(c.kb.inkey(), 'q');
  EXPECT_EQ(c.kb.inkey(), 0);
  call("KEYBOARD", {});  // nothing: just empties
  EXPECT_EQ(c.kb.pending(), 0u);
}

TEST(Keyboard, TypeaheadHoldsAtLeastTwoHundredFiftySixKeys) {
  Console c;
  for (int i = 0; i < 300; ++i) c.kb.put(1000 + i);
  EXPECT_EQ(c.kb.pending(), 256u);
  EXPECT_EQ(c.kb.pending_at(255), 1255);
  rt().settings.typeahead = 1024;
  for (int i = 0; i < 300; ++i) c.kb.put(1);
  EXPECT_EQ(c.kb.pending(), 556u);
}

TEST(Keyboard, WaitsGoThroughTheClock) {
  Console c;
  c.script.at(5).key("Enter").wait(0.25).key("Esc").at_poll(40).keys("p");
  EXPECT_EQ(call("INKEY", {Value(2)}).num(), 0);  // nothing within 2 s
  EXPECT_DOUBLE_EQ(c.clock->monotonic(), 2.0);
  EXPECT_EQ(call("INKEY", {}).num(), 0);          // no wait: time stands
  EXPECT_DOUBLE_EQ(c.clock->monotonic(), 2.0);
  EXPECT_EQ(call("INKEY", {Value(0)}).num(), 13);  // for ever: until it comes
  EXPECT_DOUBLE_EQ(c.clock->monotonic(), 5.0);
  EXPECT_EQ(call("INKEY", {Value(0.1)}).num(), 0);
  EXPECT_EQ(call("INKEY", {Value(std::nan(""))}).num(), 0);  // not a number: no wait
  EXPECT_EQ(call("INKEY", {Value(-1)}).num(), 0);
  EXPECT_EQ(call("INKEY", {Value(0.5)}).num(), 27);
  EXPECT_DOUBLE_EQ(c.clock->monotonic(), 5.25);
  // The last event comes at the 40th poll of the terminal.
  int polls = 0;
  while (c.kb.inkey() == 0) ++polls;
  EXPECT_EQ(c.kb.last_key(), 'p');
  EXPECT_EQ(c.headless.polls(), 40);
  EXPECT_GT(polls, 0);
  EXPECT_DOUBLE_EQ(c.clock->monotonic(), 5.25);
}

TEST(Keyboard, WaitingForEverOnAnExhaustedScriptFailsWithTheScreen) {
  Console c;
  screen().put(3, 2, "Cod cont:", 0x07);
  c.script.key("Enter");
  EXPECT_EQ(c.kb.inkey(0.0), 13);
  try {
    c.kb.inkey(0.0);
    FAIL() << "INKEY(0) returned on an exhausted script";
  } catch (const ScriptExhausted& e) {
    EXPECT_NE(e.dump.find("\n\n\n  Cod cont:\n"), std::string::npos) << e.dump;
    EXPECT_NE(std::string(e.what()).find("1 scripted events"), std::string::npos) << e.what();
  }
  // A timed wait simply times out; polling for ever with timeouts ends too.
  EXPECT_EQ(c.kb.inkey(3.0), 0);
  c.headless.set_idle_limit(60);
  EXPECT_THROW(
      for (;;) c.kb.inkey(0.5), ScriptExhausted);
  // Something scheduled on the clock may still bring a key.
  c.clock->after(7, [&] { c.script.key("Esc"); });
  EXPECT_EQ(c.kb.inkey(0.0), 27);
}

TEST(Keyboard, SetKeyKeepsOneBlockPerKey) {
  Console c;
  Value block(make_block([](std::span<const Value>) { return Value(1); }));
  EXPECT_TRUE(call("SETKEY", {Value(28), block}).is_nil());
  EXPECT_TRUE(call("SETKEY", {Value(28)}).same_shared(block));
  EXPECT_TRUE(call("SETKEY", {Value(28), Value()}).same_shared(block));
  EXPECT_TRUE(c.kb.key_block(28).is_nil());
}

TEST(Keyboard, TonesAreRecordedNotSlept) {
  Console c;
  call("TONE", {Value(349), Value(3)});
  call("TONE", {Value(300), Value(5)});
  call("TONE", {Value(300), Value(1e9)});
  ASSERT_EQ(c.headless.tones().size(), 3u);
  EXPECT_EQ(c.headless.tones()[2].seconds, 10);
  EXPECT_EQ(c.headless.tones()[0].frequency, 349);
  EXPECT_NEAR(c.headless.tones()[0].seconds, 3 / 18.2, 1e-9);
  EXPECT_NEAR(c.headless.tones()[1].seconds, 5 / 18.2, 1e-9);
  EXPECT_EQ(c.clock->monotonic(), 0);
}

}  // namespace
}  // namespace xb
