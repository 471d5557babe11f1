/*
 * Drives pull-down menus and the one-row button column with scripted keys and clicks, and checks
 * their geometry, the choice, the commands run and the screen left behind. command() builds an
 * entry, pull_down() puts a list of them into a window record, and H_POPUPWINDOW runs that record.
 * The current entry, counted from 1 with separators included, is written to the state array, while
 * the log shows which actions ran. A script needs enough keys to end the window, as reading past
 * its end throws xb::ScriptExhausted.
 */
#include "framework/ui/pull_down.h"

#include <gtest/gtest.h>

#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/state.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "xbase/compile.h"

namespace ui {
namespace {

using testing::Console;

// A command that notes its text in `log` when it runs.
Value command(const std::string& text, std::vector<std::string>* log, Value shortcut = Value()) {
  Value action;
  // Without a log the action stays nil, for tests that look at placing or movement. With one, the
  // lambda copies the text but keeps the pointer, so the log must outlive the command.
  if (log) {
    action = native([text, log](std::span<const Value>) {
      log->push_back(text);
      return Value();
    });
  }
  return H_NEWPCMD(Value(text), action, Value(), shortcut);
}

// An active window under the pop-ups, so that they give the screen back
// to it.
void open_caller() {
  const Value caller =
      H_NEWWINDOW("", Value(1), Value(1), Value(22), Value(78), Value("Apelant"), Value(), Value(), Value(), Value());
  H_CREATEWINDOW(caller);
  H_ACTWINDOW(caller);
}

Value pull_down(const Value& commands, const Value& state, const std::string& type = "") {
  return H_NEWPULLDOWN(type, Value(), Value(), Value(), Value(), Value(""), Value(), commands, state);
}

TEST(PullDown, GeometryCentresAndNeverStartsOffTheScreen) {
  Console c;
  const Value list = make_record({command(" Unu ", nullptr), command(" Doi si trei ", nullptr)});
  Window centred(pull_down(list, Value()));
  H_CREATEWINDOW(centred.value());
  // 2 commands + 2 rows; the longest text (13) + 4 columns.
  EXPECT_EQ(centred.top(), 10);
  EXPECT_EQ(centred.bottom(), 13);
  EXPECT_EQ(centred.left(), 31);
  EXPECT_EQ(centred.right(), 47);
  // Inside the frame 17 - 2 = 15 columns are left: one blank goes before the text " Unu " and the
  // rest is filled up.
  EXPECT_EQ(c.bytes(11, 32, 15), "  Unu          ");
  Window titled(H_NEWPULLDOWN("", Value(3), Value(), Value(), Value(70), Value("Titlu"), Value(), list, Value()));
  H_CREATEWINDOW(titled.value());
  EXPECT_EQ(titled.top(), 3);
  EXPECT_EQ(titled.bottom(), 8);
  EXPECT_EQ(titled.right(), 70);
  // With just the right edge given, the left one is counted back from it: 70 - 17 + 1 = 54.
  EXPECT_EQ(titled.left(), 54);
  EXPECT_EQ(titled.data_at(2).num(), 6);  // the first command under the title
  auto many = xb::make_array();
  for (int i = 0; i < 40; ++i) many->items.push_back(command("x", nullptr));
  // 40 commands would need 42 rows on a screen of 25, so centring would give a top row above the
  // screen.
  Window tall(pull_down(Value(many), Value()));
  H_CREATEWINDOW(tall.value());
  EXPECT_EQ(tall.top(), 0);  // taller than the screen: it starts at the top and is cut
}

// Entries 2 and 4 are separators, one of dashes between blanks and one of the 0xC4 line character,
// so the stops are 1, 3 and 5. Down from 5 goes on to 1 and Up from 1 goes to 5, with no signal.
TEST(PullDown, UpAndDownSkipSeparatorsAndWrap) {
  struct Case {
    std::vector<const char*> keys;
    int current;
  };
  const Case cases[] = {
      {{"Down"}, 3}, {{"Down", "Down"}, 5}, {{"Down", "Down", "Down"}, 1}, {{"Up"}, 5},
      {{"End"}, 5},  {{"End", "Home"}, 1},
  };
  for (const Case& k : cases) {
    Console c;
    const Value list = make_record({command("A", nullptr), command(" ----- ", nullptr), command("B", nullptr),
                                    command("\xC4\xC4", nullptr), command("C", nullptr)});
    const Value state = make_record({Value(1)});
    for (const char* key : k.keys) c.script().key(key);
    c.script().key("Esc");
    EXPECT_FALSE(H_POPUPWINDOW(pull_down(list, state)).logical_or(true));
    EXPECT_EQ(element(state, 1).num(), k.current) << k.keys.size();
    EXPECT_EQ(c.tones(150), 0);
  }
}

TEST(PullDown, OnlySeparatorsOrNothingSignal) {
  Console c;
  const Value separators = make_record({command("--", nullptr), command("\xC4", nullptr)});
  c.script().key("Down").key("Up").key("Esc");
  H_POPUPWINDOW(pull_down(separators, make_record({Value(1)})));
  EXPECT_EQ(c.tones(150), 2);
  // The first pull-down has used up the three keys, so the empty one has to signal and end by
  // itself, without reading a key.
  EXPECT_FALSE(H_POPUPWINDOW(pull_down(Value(xb::make_array()), Value())).logical_or(true));
  EXPECT_EQ(c.tones(150), 3);
}

// The first "d" runs Doi and also makes it current, since Up then lands on Unu. Neither a shortcut
// nor Enter ends the window here, so Esc is still needed.
TEST(PullDown, EnterRunsTheCommandAndAShortcutWorksOnlyFirst) {
  Console c;
  std::vector<std::string> log;
  const Value list = make_record({command("Unu", &log, Value('u')), command("Doi", &log, Value('d'))});
  const Value state = make_record({Value(1)});
  c.script().keys("d").key("Up").key("Enter").keys("d").key("Esc");
  EXPECT_FALSE(H_POPUPWINDOW(pull_down(list, state)).logical_or(true));
  EXPECT_EQ(log, (std::vector<std::string>{"Doi", "Unu"}));  // the second "d" is only a wrong key
  EXPECT_EQ(c.tones(150), 1);
  EXPECT_EQ(element(state, 1).num(), 1);
}

TEST(PullDown, EnterAsExitKeyEndsWithItsResultAndTheChoiceInTheState) {
  Console c;
  c.mouse_on();
  std::vector<std::string> log;
  const Value list = make_record({command("Unu", &log), command("Doi", &log), command("Trei", &log)});
  const Value state = make_record({Value(1)});
  Window w(pull_down(list, state));
  // As an exit key Enter no longer runs the command: the window ends with "ales" and the log stays
  // empty.
  H_SETEXITKEY(w.value(), H_NEWKEY(Value(13), "Enter", returning(Value("ales"))));
  c.script().key("Down").key("Enter");
  EXPECT_EQ(H_POPUPWINDOW(w.value()).str_or(), "ales");
  EXPECT_EQ(element(state, 1).num(), 2);
  EXPECT_TRUE(log.empty());
  // A click on a command takes it (Enter's action was given to the clicks).
  const int row = static_cast<int>(w.data_at(2).num()) + 2;
  // The row was counted from data_at(2), which holds the row of the first command, plus 2; hence
  // entry 3 below. The same record is popped up a second time.
  c.script().click(row, w.left() + 3);
  EXPECT_EQ(H_POPUPWINDOW(w.value()).str_or(), "ales");
  EXPECT_EQ(element(state, 1).num(), 3);
  EXPECT_EQ(w.hand_over(), "E");
}

TEST(PullDown, ACallerWithoutEscStillGetsOut) {
  Console c;
  const Value list = make_record({command("Unu", nullptr)});
  Window w(pull_down(list, Value()));
  // 27 is Esc. Taken out of the exit keys it still ends the window, but with nil in place of
  // false, so a caller that compares with false would miss it.
  remove_key(w.exit_keys(), 27);
  c.script().key("Esc");
  EXPECT_TRUE(H_POPUPWINDOW(w.value()).is_nil());
}

TEST(PullDown, EndingOnEscLeavesTheScreenAsItWas) {
  Console c;
  c.mouse_on();
  // The dots make a cell that is not given back stand out from a blank one when the images are
  // compared.
  xb::screen().fill(0, 0, 24, 79, '.', 0x07);
  open_caller();
  const xb::ScreenImage before = c.whole();
  c.script().key("Down").key("Esc");
  H_POPUPWINDOW(pull_down(make_record({command("Unu", nullptr), command("Doi", nullptr)}), Value()));
  EXPECT_TRUE(c.whole() == before);
}

TEST(ButtonColumn, OneRowAtHalfTheScreenRunLikeAPullDown) {
  Console c;
  std::vector<std::string> log;
  const Value list = make_record({command("Unu", &log), command("Doi", &log)});
  const Value state = make_record({Value(1)});
  Window centred(H_NEWBUTTON("", Value(), Value(), Value(), Value(), Value(""), Value(), list, state));
  H_CREATEWINDOW(centred.value());
  EXPECT_EQ(centred.top(), 12);
  EXPECT_EQ(centred.bottom(), 12);
  EXPECT_EQ(centred.right() - centred.left() + 1, 7);  // the longest text + 4, as a pull-down
  // The first column is taken down before the screen is filled afresh, so that the image below
  // holds just the dots and the caller.
  H_DESTROYWINDOW(centred.value());

  xb::screen().fill(0, 0, 24, 79, '.', 0x07);
  open_caller();
  const xb::ScreenImage before = c.whole();
  // Enter runs Doi and the column stays open, so Esc is needed to end it.
  c.script().key("Down").key("Enter").key("Esc");
  Window placed(H_NEWBUTTON("", Value(3), Value(10), Value(), Value(), Value(""), Value(), list, state));
  EXPECT_FALSE(H_POPUPWINDOW(placed.value()).logical_or(true));
  EXPECT_EQ(placed.top(), 3);
  EXPECT_EQ(placed.bottom(), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"Doi"}));
  EXPECT_EQ(element(state, 1).num(), 2);
  EXPECT_TRUE(c.whole() == before);
  // Both records must have the same number of elements. These calls go through the registry by
  // name and leave out the state, the last argument.
  EXPECT_EQ(xb::eval_text("LEN(H_NEWBUTTON('', 2, 2, NIL, NIL, '', NIL, {}))").num(),
            xb::eval_text("LEN(H_NEWPULLDOWN('', 2, 2, NIL, NIL, '', NIL, {}))").num());
}

}  // namespace
}  // namespace ui
