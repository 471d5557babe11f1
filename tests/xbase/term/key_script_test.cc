/*
 * Checks the lookups that turn key names into INKEY codes and back, and the parser that turns a
 * text script into a list of timed input events. The lookups are called directly in both
 * directions. Whole scripts go through parse_key_script: good ones are flattened to one short
 * string per step and compared as a list, bad ones must throw a KeyScriptError carrying the faulty
 * line. The tests share no state, so their order does not matter.
 */
#include "xbase/term/key_script.h"

#include <gtest/gtest.h>

#include "xbase/term/key_names.h"
#include "xbase/term/keys.h"

namespace xb {
namespace {

TEST(KeyNames, NamesAndCodesAgree) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {
      {"F1", 28},          {"f2", -1},          {"F10", -9},        {"F11", -40},        {"F12", -41},
      {"Shift+F1", -10},   {"Shift+F12", -43},  {"Ctrl+F1", -20},   {"Ctrl-F10", -29},   {"Alt+F1", -30},
      {"Alt+F11", -46},    {"Ctrl+A", 513},     {"Ctrl+Y", 537},    {"CTRL+Z", 538},     {"Alt+Q", 272},
      {"Alt+P", 281},      {"Alt+A", 286},      {"Alt+L", 294},     {"Alt+Z", 300},      {"Alt+M", 306},
      {"Alt+1", 376},      {"Alt+0", 385},      {"Enter", 13},      {"Ctrl+Enter", 10},  {"Alt+Enter", 284},
      {"Esc", 27},         {"Tab", 9},          {"Shift+Tab", 271}, {"Up", 5},           {"Down", 24},
      {"Left", 19},        {"Right", 4},        {"Home", 1},        {"End", 6},          {"PgUp", 18},
      {"PgDn", 3},         {"Ctrl+PgUp", 31},   {"Ctrl+PgDn", 30},  {"Ctrl+Left", 26},   {"Ctrl+Right", 2},
      {"Ctrl+Home", 29},   {"Ctrl+End", 23},    {"Ins", 22},        {"Del", 7},          {"Backspace", 8},
      {"Space", 32},       {"Ctrl+Up", 397},    {"Ctrl+Down", 401},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key_code(c.name), c.code) << c.name;
    // The round trip compares codes, not names, because the lookup takes other spellings: f2,
    // CTRL+Z and Ctrl-F10 need not come back from key_name as written here.
    EXPECT_EQ(key_code(key_name(c.code)), c.code) << c.name << " -> " << key_name(c.code);
  }
  // A name must match as a whole, or the result is 0. F0 and F13 fall just outside the range F1 to
  // F12, and Ctrl+ has a modifier but no key.
  for (const char* bad : {"", "F13", "F0", "Hyper+X", "Ctrl+", "Enterr", "Shift+A"}) EXPECT_EQ(key_code(bad), 0) << bad;
  EXPECT_EQ(key_code("x"), 'x');
  EXPECT_EQ(key_name(1006), "LeftDouble");
}

TEST(KeyScript, FileSyntax) {
  // A click becomes two steps, press and release, and a double two such pairs. Quoted text gives
  // one key per character once its escapes are resolved; the Ă, two bytes in UTF-8, becomes the
  // single code-page 852 byte 198.
  const KeyScript s = parse_key_script(
      "# a comment\n"
      "F4\n"
      "  Shift+F1  \r\n"
      "\n"
      "Alt+X\n"
      "\"Ion \\\"Ă\\\\\"\n"
      "key 537\n"
      "click 10 20\n"
      "rclick 1 2\n"
      "double 3 4\n"
      "press 5 6 right\n"
      "release 5 6 RIGHT\n"
      "move 7 8\n"
      "wheel up 9 10\n"
      "wheel down 9 10\n"
      "wait 0.5\n"
      "Enter\n"
      "at 12.5\n"
      "poll 7\n"
      "Esc\n");
  std::vector<std::string> got;
  for (const ScriptStep& step : s.steps()) {
    const InputEvent& e = step.event;
    std::string line;
    switch (e.kind) {
      case InputEvent::Kind::Key:
        line = "key " + std::to_string(e.key);
        break;
      case InputEvent::Kind::Press:
        line = "press " + std::to_string(e.button);
        break;
      case InputEvent::Kind::Release:
        line = "release " + std::to_string(e.button);
        break;
      case InputEvent::Kind::Move:
        line = "move";
        break;
      case InputEvent::Kind::WheelUp:
        line = "up";
        break;
      case InputEvent::Kind::WheelDown:
        line = "down";
        break;
    }
    if (e.kind != InputEvent::Kind::Key) line += " " + std::to_string(e.row) + "," + std::to_string(e.col);
    // wait, at and poll make no step of their own but attach to the next event, so Enter carries
    // the delay and Esc both conditions. The cut drops the zeros of to_string: 0.500000 becomes
    // 0.5.
    if (step.delay) line += " delay " + std::to_string(step.delay).substr(0, 3);
    if (step.at_time) line += " at " + std::to_string(*step.at_time).substr(0, 4);
    if (step.at_poll) line += " poll " + std::to_string(*step.at_poll);
    got.push_back(line);
  }
  const std::vector<std::string> expected = {
      "key -3", "key -10", "key 301", "key 73", "key 111", "key 110", "key 32", "key 34", "key 198",
      "key 92", "key 537", "press 0 10,20", "release 0 10,20", "press 1 1,2", "release 1 1,2", "press 0 3,4",
      "release 0 3,4", "press 0 3,4", "release 0 3,4", "press 1 5,6", "release 1 5,6", "move 7,8", "up 9,10",
      "down 9,10", "key 13 delay 0.5", "key 27 at 12.5 poll 7",
  };
  EXPECT_EQ(got, expected);
}

TEST(KeyScript, FaultsNameTheLine) {
  struct Case {
    const char* text;
    int line;
  } cases[] = {
      {"Enter\nF99\n", 2},        {"\"open\n", 1},          {"click 1\n", 1},       {"click a b\n", 1},
      {"wheel left 1 2\n", 1},    {"wait -1\n", 1},         {"wait soon\n", 1},       {"wait inf\n", 1},      {"at nan\n", 1},     {"press 1 2 middle\n", 1},
      {"\n\n\"x\" y\n", 3},       {"x\n", 1},               {"key\n", 1},
  };
  for (const Case& c : cases) {
    try {
      parse_key_script(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const KeyScriptError& e) {
      EXPECT_EQ(e.line, c.line) << c.text;
      EXPECT_FALSE(e.message.empty());
    }
  }
}

}  // namespace
}  // namespace xb
