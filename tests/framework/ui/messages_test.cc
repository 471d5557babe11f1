/*
 * Checks the message line on row 24, the sound signals and batch mode. A message is centred on the
 * row and either stays there or waits for a key or click and then restores what it covered.
 * Signals flash that row while they sound, or pause briefly when BEEP is off, and leave typed keys
 * in the queue. In batch mode warnings are collected instead of shown, and H_ERRBAT grades what
 * was collected. Batch mode can be turned on only while the variable APELBAT exists.
 */
#include "framework/ui/messages.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/ui/input.h"
#include "framework/ui/keys.h"
#include "framework/ui/palette.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "xbase/term/color.h"

namespace ui {
namespace {

using testing::Console;

// BEEP=OFF for the life of the object.
struct SilentBeeps {
  // The spaces and lower case are deliberate input: the setting must still count as OFF. The
  // destructor removes the variable and does not bring back an earlier value.
  SilentBeeps() { ::setenv("BEEP", " off ", 1); }
  ~SilentBeeps() { ::unsetenv("BEEP"); }
};

void load_palettes(const testing::ScratchDir& dir) {
  testing::make_color_table(dir.file("CUL"), {{"BACKGROUND"}});
  H_LOADCOLORS(dir.path, "CUL");
}

TEST(MessageLine, AnErrorWaitsCentredInTheErrorColour) {
  testing::ScratchDir dir;
  Console c;
  c.mouse_on();
  load_palettes(dir);
  c.screen().put(24, 0, "randul de jos", 0x07);
  std::string row;
  xb::Attr attr = 0;
  c.clock->at(0.5, [&] {
    row = c.row_text(24);
    attr = c.attr(24, 35);
  });
  c.script().at(1).move(3, 3).at(2).click(10, 10);
  // A wait of 0.0 has no time limit. The text is trimmed and gets " ...", ten characters in all,
  // so it starts at (80 - 10) / 2 = 35, with the rest of the row blanked. The click at 2 s ends
  // the wait and gives an empty string.
  EXPECT_EQ(H_MESERR("  Eroare ", 0.0), "");
  EXPECT_EQ(row.substr(35, 10), "Eroare ...");
  EXPECT_EQ(row.substr(0, 35), std::string(35, ' '));
  EXPECT_EQ(attr, *xb::parse_color("GR+/R"));
  EXPECT_DOUBLE_EQ(c.clock->monotonic(), 2.0);  // the move did not end the wait
  EXPECT_EQ(c.tones(349), 1);
  EXPECT_EQ(c.tones(300), 1);
  EXPECT_EQ(c.bytes(24, 0, 13), "randul de jos");
}

TEST(MessageLine, WaitsGiveTheKeysCharacter) {
  struct Case {
    const char* name;
    std::function<std::string()> call;
    const char* key;
    std::string result;
  };
  // The result tells the cases apart: a printable key gives its character, a function key or an
  // expired wait gives an empty string, and a call without a wait returns a single space at once.
  const std::vector<Case> cases = {
      {"a letter", [] { return H_MESHLP("x", 0.0); }, "d", "d"},
      {"a function key", [] { return H_MESWAR("x", 0.0); }, "F4", ""},
      {"no wait", [] { return H_MESHLP("x"); }, nullptr, " "},
      {"nothing within the wait", [] { return H_MESHLP("x", 3.0); }, nullptr, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Console c;
    if (k.key) c.script().key(k.key);
    EXPECT_EQ(k.call(), k.result);
  }
}

TEST(MessageLine, WithoutAWaitTheTextStaysAndALongOneIsClipped) {
  Console c;
  H_MESHLP("Ajutor");
  EXPECT_EQ(c.bytes(24, 37, 6), "Ajutor");
  const std::string longer(100, 'a');
  H_MESWAR(longer);
  // Centring 100 characters on 80 columns would give a negative start, so it is held at 0.
  EXPECT_EQ(c.bytes(24, 0, 80), std::string(80, 'a'));  // starts at column 0, the edge clips it
  // One tone for two messages: the warning sounds it, the help text is silent.
  EXPECT_EQ(c.tones(300), 1);
}

TEST(Signals, SilentSignalsPauseInTheKeyReaderAndLoseNoKey) {
  Console c;
  SilentBeeps silent;
  int runs = 0;
  H_SETGLOBALKEY(H_NEWKEY(Value(-3), "F4", native([&runs](std::span<const Value>) {
                            ++runs;
                            return Value();
                          })));
  c.script().key("F4").key("a");
  // The silent pause reads the queue: F4 runs its global block and is used up, while "a" ends the
  // pause and stays queued. H_BEEPERR then finds the same "a" and ends at once too, so the clock
  // does not move.
  H_BEEPKEY();
  EXPECT_EQ(runs, 1);  // a function key typed in the pause runs
  H_BEEPERR();
  EXPECT_TRUE(c.term.tones().empty());
  EXPECT_DOUBLE_EQ(c.clock->monotonic(), 0.0);  // both pauses ended with "a"
  EXPECT_EQ(H_INKEY(), 'a');                     // which is still there
  EXPECT_TRUE(H_BEEPWAR(true));
  EXPECT_DOUBLE_EQ(c.clock->monotonic(), 0.1);  // a pause with nothing typed
}

TEST(Signals, TheFlashRecoloursOnlyCellsLikeTheFirstAndComesBack) {
  testing::ScratchDir dir;
  Console c;
  load_palettes(dir);
  xb::Screen& s = c.screen();
  // The first cell's attribute, 0x07, decides what is flashed. "ab" shares it and is recoloured;
  // "cd" has 0x1F and must keep it.
  s.put(24, 0, "ab", 0x07);
  s.put(24, 2, "cd", 0x1F);
  const xb::ScreenImage before = c.whole();
  xb::ScreenImage during;
  c.term.script().key("x");  // not read: signals never take keys
  // The tone is sounded while the row is flashed; the terminal shows it then.
  H_BEEPKEY();
  // Read after the call, the terminal still holds the flashed row it was last sent, while the
  // screen buffer compared below is already restored.
  during = c.term.shown().save(24, 0, 24, 79);
  EXPECT_EQ(during.at(0, 0).attr, *xb::parse_color("W+/R"));
  EXPECT_EQ(during.at(0, 2).attr, 0x1F);
  EXPECT_EQ(during.at(0, 0).ch, 'a');
  EXPECT_TRUE(c.whole() == before);
  EXPECT_EQ(c.tones(150), 1);
  EXPECT_EQ(H_INKEY(), 'x');
}

TEST(Batch, WarningsAreCollectedAndAStopEndsTheProgram) {
  Console c;
  xb::PrivateFrame frame;
  // Batch mode needs this variable; it lives only as long as `frame`, so the frame must outlast
  // the calls below.
  frame.declare("APELBAT", Value(false));
  std::vector<std::string> seen;
  const Value block = native([&seen](std::span<const Value> a) {
    seen.push_back(a[0].str());
    return Value();
  });
  // H_SETBAT returns the mode in force before the call: false here, true on the later call.
  EXPECT_FALSE(H_SETBAT(Value(true), Value(), block));
  H_MESWAR("atentie");
  H_MESHLP("ajutor");  // help texts are not collected
  EXPECT_EQ(c.row_text(24).find("atentie"), std::string::npos);
  // The grades seen here are 0 for nothing collected, 2 for warnings only and 1 once a "***"
  // message is in. The grade is also left in X_RET.
  EXPECT_EQ(H_ERRBAT(), 2);
  EXPECT_EQ(xb::rt().vars.get("X_RET").num(), 2);
  Value collected = H_MESBAT("*** grav");
  ASSERT_EQ(length(collected), 2u);
  // A warning is stored with a one-star mark in a four-column prefix. The block was given the bare
  // text, and was not called for the message added through H_MESBAT.
  EXPECT_EQ(element(collected, 1).str(), "*   atentie");
  EXPECT_EQ(H_ERRBAT(), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"atentie"}));

  Value batch, stop, got_block;
  EXPECT_TRUE(H_GETBAT(&batch, &stop, &got_block));
  EXPECT_FALSE(stop.logical());
  EXPECT_TRUE(got_block.same_shared(block));

  EXPECT_TRUE(H_SETBAT(Value(), Value(true), Value()));  // the stop flag clears the collection
  EXPECT_EQ(H_ERRBAT(), 0);
  EXPECT_EQ(testing::exit_code_of([] { H_MESERR("fatal"); }), 1);
  EXPECT_NE(c.console().find("EROARE: fatal"), std::string::npos);
}

TEST(Batch, AMessageWithoutItsMarkEndsTheProgram) {
  Console c;
  c.script().key("Enter");
  EXPECT_EQ(testing::exit_code_of([] { H_MESBAT("bad"); }), 1);
  EXPECT_NE(c.console().find("EROARE: h_MesBat() -mesaj fara \"*\" in fata !"), std::string::npos);
}

TEST(Batch, WithoutTheVariableThereIsNoBatchMode) {
  Console c;
  // The request is refused without an error, so the following warning goes to row 24 as usual.
  EXPECT_FALSE(H_SETBAT(Value(true), Value(), Value()));
  H_MESWAR("atentie");
  EXPECT_NE(c.row_text(24).find("atentie"), std::string::npos);
}

TEST(MessageLine, WindowsOnlyOperationsSayWhereToGo) {
  Console c;
  std::string row;
  c.clock->at(0.5, [&] { row = c.row_text(24); });
  c.script().at(1).key("Enter");
  EXPECT_FALSE(windows_only_operation());
  EXPECT_NE(row.find("Pentru aceasta operatie utilizati versiunea Windows a programului ! ..."), std::string::npos);
}

}  // namespace
}  // namespace ui
