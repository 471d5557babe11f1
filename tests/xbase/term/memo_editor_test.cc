#include "xbase/term/memo_editor.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "support/test_runtime.h"
#include "xbase/compile.h"
#include "xbase/error.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace xb {
namespace {

namespace k = key;

TEST(MemoKeySets, EachKeyInItsSet) {
  struct Case {
    int key;
    MemoKeySet set;
  } cases[] = {
      {k::kDown, MemoKeySet::kEdit},          {k::kCtrlPgDn, MemoKeySet::kEdit},
      {k::kEnter, MemoKeySet::kEdit},         {k::kCtrlBackspace, MemoKeySet::kEdit},
      {k::kShiftTab, MemoKeySet::kEdit},      {'a', MemoKeySet::kAscii},
      {255, MemoKeySet::kAscii},              {32, MemoKeySet::kAscii},
      {k::ctrl('b'), MemoKeySet::kConfigurable}, {k::kCtrlEnter, MemoKeySet::kConfigurable},
      {k::ctrl('w'), MemoKeySet::kConfigurable}, {k::alt('W'), MemoKeySet::kExtended},
      {k::kShiftIns, MemoKeySet::kExtended},  {k::kShiftHome, MemoKeySet::kExtended},
      {k::ctrl('a'), MemoKeySet::kExtended},  {k::kLeftUp, MemoKeySet::kMouse},
      {k::kWheelDown, MemoKeySet::kMouse},    {k::kEsc, MemoKeySet::kNone},
      {k::kIns, MemoKeySet::kNone},           {k::kF1, MemoKeySet::kNone},
      {k::f_key(5), MemoKeySet::kNone},       {0, MemoKeySet::kNone},
      {k::ctrl('p'), MemoKeySet::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(memo_key_set(c.key), c.set) << c.key;
}

// MEMOEDIT with a user function "TUDF" that gives scripted results in turn
// (0 after them) and records the modes it was called with.
struct MemoUdf : ::testing::Test {
  testing::TestRuntime t;
  std::deque<int> results;
  std::string modes;
  Value editor;
  HeadlessTerminal* headless = nullptr;
  MemoUdf() {
    headless = &use_headless();
    rt().settings.insert = true;
    rt().registry->add("TUDF", [this](Args& a) {
      modes += std::to_string(a.integer(0));
      editor = a[3];
      if (results.empty()) return Value(0);
      const int r = results.front();
      results.pop_front();
      return Value(r);
    });
  }
  std::string run(const std::string& text, std::vector<int> script, std::vector<int> udf_results,
                  const std::string& udf = "'TUDF'") {
    results.assign(udf_results.begin(), udf_results.end());
    modes.clear();
    auto keys = make_array();
    for (int key : script) keys->items.emplace_back(key);
    keyboard().stuff(Value(keys));
    rt().vars.declare_public("T");
    rt().vars.assign("T", Value(text));
    return eval_text("MEMOEDIT(T, 2, 2, 8, 40, .T., " + udf + ", 20)").str();
  }
};

TEST_F(MemoUdf, ResultsOfTheUserFunction) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<int> keys;
    std::vector<int> results;  // after the initialisation call
    std::string out;
  } cases[] = {
      {"0 saves on Ctrl W", "ab", {'x', k::ctrl('w')}, {}, "xab"},
      {"0 on Esc leaves the text", "ab", {'x', k::kEsc}, {}, "ab"},
      {"32 ignores an Esc", "ab", {k::kEsc, 'x', k::ctrl('w')}, {32}, "xab"},
      {"an unknown key typed as 1-31", "ab", {k::f_key(5), k::ctrl('w')}, {15}, "\x0f" "ab"},
      {"101 to the end", "ab\r\ncd", {k::f_key(5), 'x', k::ctrl('w')}, {101}, "ab\r\ncdx"},
      {"100 a word right", "ab cd", {k::f_key(5), 'x', k::ctrl('w')}, {100}, "ab xcd"},
      {"another key handled as that key", "ab", {k::f_key(5), k::ctrl('w')}, {k::ctrl('w')}, "ab"},
  };
  for (const Case& c : cases) {
    std::vector<int> results = {0};  // the initialisation ends at once
    results.insert(results.end(), c.results.begin(), c.results.end());
    EXPECT_EQ(run(c.text, c.keys, results), c.out) << c.what;
    EXPECT_EQ(modes.substr(0, 1), "3") << c.what;
  }
  // Word wrap is on (line length 20) until result 34 switches it off.
  std::vector<int> typed;
  for (char c : std::string("aaaa bbbbbbbbbbbbbbbbb")) typed.push_back(static_cast<unsigned char>(c));
  typed.push_back(k::ctrl('w'));
  EXPECT_EQ(run("", typed, {0}), "aaaa \x8d\nbbbbbbbbbbbbbbbbb");
  typed.insert(typed.begin(), k::f_key(5));
  EXPECT_EQ(run("", typed, {0, 34}), "aaaa bbbbbbbbbbbbbbbbb");
  EXPECT_EQ(headless->tones().size(), 2u);  // the 21st and 22nd characters
}

// The initialisation call repeats until it gives 0; a mode 1 call comes
// for a configurable key, mode 0 for a key with none waiting after it.
TEST_F(MemoUdf, ModesOfTheCalls) {
  run("ab", {'x', k::ctrl('w')}, {34, 34, 0});
  EXPECT_EQ(modes, "33321");  // init x3, after 'x' (changed, a key waiting), after Ctrl W
  run("ab", {}, {0, k::ctrl('w')});
  EXPECT_EQ(modes, "30");  // idle with no key waiting; its Ctrl W ends the edit
}

// The editor object: its key sets and its user function; an unknown method
// raises the runtime's error. A name naming no routine is no user function.
TEST_F(MemoUdf, TheEditorObject) {
  run("ab", {k::ctrl('w')}, {0});
  ASSERT_TRUE(editor.is_object());
  rt().vars.declare_public("O", editor);
  EXPECT_EQ(eval_text("O:XUSERFUNCTION").str(), "TUDF");
  EXPECT_EQ(eval_text("LEN(O:AASCIIKEYS)").num(), 224);
  EXPECT_EQ(eval_text("LEN(O:AEDITKEYS)").num(), 21);
  EXPECT_EQ(eval_text("LEN(O:AEXTKEYS)").num(), 13);
  EXPECT_THROW(eval_text("O:NOSUCH()"), ErrorException);

  EXPECT_EQ(run("ab", {'x', k::ctrl('w')}, {}, "'NOSUCHUDF'"), "xab");
  EXPECT_EQ(modes, "");
}

}  // namespace
}  // namespace xb
