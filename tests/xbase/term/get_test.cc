/*
 * Runs single-field editing without a real terminal: keys go into the keyboard buffer, read_get
 * edits the field until a key or a full field ends it, and the tests compare the variable, the way
 * out and the keys left over. A field reaches its variable through a block, so results are mostly
 * read from the variable itself. Other tests drive a field directly, by method calls or by
 * messages sent by name, to look at its buffer, colours, scrolling and cursor between keys. Each
 * test makes its own runtime and calls use_headless before it touches the screen or keyboard.
 */
#include "xbase/term/get.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/registry.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/term/keys.h"
#include "xbase/term/screen_text.h"
#include "xbase/term/term.h"

namespace xb {
namespace {

using testing::TestRuntime;

// Gives values of different types one comparable form. Strings are quoted so that trailing blanks
// count: 'hi   ' differs from 'hi'.
std::string text_of(const Value& v) {
  switch (v.type()) {
    case Type::Number:
      return number_text(v.number());
    case Type::String:
      return "'" + v.str() + "'";
    case Type::Date:
      return v.date().empty() ? "empty date" : dtoc(v.date());
    case Type::Logical:
      return v.logical() ? ".T." : ".F.";
    default:
      return "?";
  }
}

// The enum value is the index, so this list must keep the order of GetExit: "write", for one, has
// to stay at 6, the number the message test sends as exit state.
const char* exit_name(GetExit e) {
  static const char* names[] = {"none", "up", "down", "top", "bottom", "enter", "write", "escape", "when"};
  return names[static_cast<int>(e)];
}

// Keys as the keyboard buffer takes them: texts and codes.
using Keys = std::vector<Value>;

// One editing session: the starting value, the picture, the keys, and the text_of form of the
// variable afterwards. A row that leaves out the last members expects to leave by Enter, with
// CONFIRM and insert mode off.
struct Edit {
  const char* what;
  Value initial;
  const char* picture;
  Keys keys;
  const char* value;
  const char* exit = "enter";
  bool confirm = false;
  bool insert = false;
};

const int Y = key::kCtrlY;
const int Enter = key::kEnter;

TEST(Get, KeySequencesGiveTheseValues) {
  const Value n82 = Value::number(0, 2, 8);
  // Editing works on buffer positions, which explains the odder results. Home and 9 on "  123.45"
  // give "9 123.45", read as 9123.45. End and Backspace on "abcdef" remove the e, the character
  // before the cursor, and the f moves left. A date typed from its first position may take a
  // two-digit year, so 010124 is 2024; begun one place in, 21224 overwrites digit by digit and
  // turns 01/01/2022 into 02/12/2422. Rows without a closing Enter rely on the last character
  // filling the field.
  const Edit edits[] = {
      {"decimal comma in N 8.2", n82, "", {"12,5", Enter}, "12.50"},
      {"decimal point in N 8.2", n82, "", {"12.5", Enter}, "12.50"},
      {"first key empties a number", Value::number(3.75, 2, 8), "", {"7", Enter}, "7.00"},
      {"decimals only", n82, "", {".5", Enter}, "0.50"},
      {"negative", n82, "", {"-3,25", Enter}, "-3.25"},
      {"minus before the point", n82, "", {"-,5", Enter}, "-0.50"},
      {"moving first keeps the number", Value::number(123.45, 2, 8), "", {key::kEnd, "9", Enter}, "123.49"},
      {"backspace in the decimals", Value::number(123.45, 2, 8), "", {key::kEnd, key::kBackspace, "9", Enter}, "123.90"},
      {"typing over after Home", Value::number(123.45, 2, 8), "", {key::kHome, "9", Enter}, "9123.45"},
      {"too many digits leave the field", Value::number(0, 0, 5), "", {"123456"}, "12345"},
      {"pasted number after Ctrl+Y", Value::number(5, 2, 10), "", {Y, "1234.56", ".", Enter}, "1234.56"},
      {"thousands template", n82, "999,999.99", {"1234,5", Enter}, "1234.50"},
      {"template with fewer decimals", Value::number(0, 2, 8), "9999.9", {"7.25", Enter}, "7.2"},
      {"@! upper-cases", Value("abc  "), "@!", {"xy", Enter}, "'XYC  '"},
      {"! template upper-cases", Value("abc"), "!!!", {"xy", Enter}, "'XYC'"},
      {"Ctrl+Y empties", Value("hello"), "", {Y, "hi", Enter}, "'hi   '"},
      {"Ctrl+Y in the middle empties all", Value("hello"), "", {key::kRight, key::kRight, Y, Enter}, "'     '"},
      {"classic Ctrl+Y code", Value("hello"), "", {25, Enter}, "'     '"},
      {"insert mode shifts right", Value("abcde"), "", {"X", Enter}, "'Xabcd'", "enter", false, true},
      {"past the end with CONFIRM off leaves", Value("abc"), "", {"xyz"}, "'xyz'"},
      {"past the end with CONFIRM on stays", Value("abc"), "", {"xyzw", Enter}, "'xyw'", "enter", true},
      {"backspace", Value("ab   "), "", {key::kEnd, key::kBackspace, Enter}, "'a    '"},
      {"backspace on a full field", Value("abcdef"), "", {key::kEnd, key::kBackspace, Enter}, "'abcdf '"},
      {"delete", Value("abc"), "", {key::kDel, Enter}, "'bc '"},
      {"Ctrl+T deletes a word", Value("one two"), "", {key::kCtrlT, Enter}, "'two    '"},
      {"word moves", Value("one two three"), "", {key::kCtrlRight, key::kCtrlRight, "X", key::kCtrlLeft, "Y", Enter},
       "'one two Yhree'"},
      {"arrows", Value("abcd"), "", {key::kRight, key::kRight, "Z", key::kLeft, key::kLeft, "Q", Enter}, "'aQZd'"},
      {"@R literals stay out of the value", Value("123456"), "@R 999-999", {"654321"}, "'654321'"},
      {"literals are part of a plain template", Value("12-34"), "99-99", {"5678"}, "'56-78'"},
      {"digits only in 9", Value("12"), "99", {"a1b2"}, "'12'"},
      {"@A letters only", Value("ab"), "@A", {"1x2y"}, "'xy'"},
      {"@K empties on the first key", Value("old text"), "@K", {"new", Enter}, "'new     '"},
      {"date", Value(Date{}), "", {"25122025", Enter}, "25/12/2025"},
      {"bad date stays until mended", Value(Date{}), "", {"31022025", Enter, "28", Enter}, "28/02/2025"},
      {"date emptied", Value(Date::from_ymd(2024, 1, 2)), "", {Y, Enter}, "empty date"},
      {"six digits over a date: a two-digit year", Value(Date::from_ymd(2022, 1, 1)), "", {"010124", Enter},
       "01/01/2024"},
      {"six digits in an empty date", Value(Date{}), "", {"311224", Enter}, "31/12/2024"},
      {"eight digits over a date", Value(Date::from_ymd(2022, 1, 1)), "", {"01012023", Enter}, "01/01/2023"},
      {"a six-digit run again after Home", Value(Date::from_ymd(2022, 1, 1)), "",
       {"01", key::kHome, "311225", Enter}, "31/12/2025"},
      {"typed from inside the date: by position", Value(Date::from_ymd(2022, 1, 1)), "", {key::kRight, "21224", Enter},
       "02/12/2422"},
      {"logical yes", Value(false), "", {"y"}, ".T."},
      {"logical refuses others", Value(true), "", {"x", "n"}, ".F."},
      {"logical Y template", Value(false), "Y", {"t"}, ".T."},
      {"Esc keeps the value", Value("abc"), "", {"x", key::kEsc}, "'abc'", "escape"},
      {"Ctrl+U undoes", Value("abc"), "", {"xy", key::kCtrlU, Enter}, "'abc'"},
      {"Up", Value("abc"), "", {"x", key::kUp}, "'xbc'", "up"},
      {"Shift+Tab", Value("abc"), "", {key::kShiftTab}, "'abc'", "up"},
      {"Tab", Value("abc"), "", {key::kTab}, "'abc'", "down"},
      {"Down", Value("abc"), "", {key::kDown}, "'abc'", "down"},
      {"PgDn", Value("abc"), "", {key::kPgDn}, "'abc'", "write"},
      {"Ctrl+W", Value("abc"), "", {key::kCtrlW}, "'abc'", "write"},
      {"Ctrl+Home", Value("abc"), "", {key::kCtrlHome}, "'abc'", "top"},
      {"mouse and function keys do nothing", Value("abc"), "", {1002, -3, 537 + 1, "z", Enter}, "'zbc'"},
  };
  for (const Edit& e : edits) {
    // A new runtime for each row, since some rows leave keys unread: of "123456" a field of five
    // digits takes only 12345.
    TestRuntime t;
    use_headless();
    rt().settings.confirm = e.confirm;
    rt().settings.insert = e.insert;
    rt().vars.declare_public("FIELD", e.initial);
    GetPtr g = make_get(5, 10, var_block("FIELD"), "FIELD", e.picture);
    // All keys must be waiting before read_get starts, because it returns only when the field is
    // left.
    keyboard().stuff(Value(make_array(e.keys)));
    const GetExit exit = read_get(*g);
    // Read from the variable, not the field's buffer, so a row also shows that leaving stored the
    // value, or that Esc did not.
    EXPECT_EQ(text_of(rt().vars.get("FIELD")), e.value) << e.what;
    EXPECT_STREQ(exit_name(exit), e.exit) << e.what;
  }
}

TEST(Get, TypingPastTheEndLeavesTheRestForTheNextField) {
  TestRuntime t;
  use_headless();
  rt().vars.declare_public("A", Value::number(0, 0, 3));
  rt().vars.declare_public("B", Value("  "));
  GetPtr a = make_get(1, 1, var_block("A"));
  GetPtr b = make_get(2, 1, var_block("B"));
  keyboard().stuff(Value("12345"));
  // The third digit fills the field and ends it as Enter would, with 4 and 5 still in the keyboard
  // buffer.
  EXPECT_EQ(read_get(*a), GetExit::Enter);
  // Two characters fill B as well, so this read ends without an Enter key too.
  EXPECT_EQ(read_get(*b), GetExit::Enter);
  EXPECT_EQ(rt().vars.get("A").num(), 123);
  EXPECT_EQ(rt().vars.get("B").str(), "45");
  EXPECT_EQ(keyboard().pending(), 0u);
}

TEST(Get, DisplayScrollsAndColours) {
  TestRuntime t;
  use_headless();
  // The pairs are chosen by place: the second is for the field being edited and the fifth for one
  // without focus. The third and fourth are left empty.
  screen().set_colors([] {
    ColorSet c;
    c.apply("W/N,N/W,,,W+/B");
    return c;
  }());
  rt().vars.declare_public("S", Value("abcdefghij"));
  GetPtr g = make_get(3, 5, var_block("S"), "S", "@S4");
  g->display();
  EXPECT_EQ(row_text(screen(), 3).substr(5, 5), "abcd ");
  // The background is the high half of the attribute and the foreground the low half: W+ is 15 and
  // B is 1, which makes 0x1F.
  EXPECT_EQ(screen().cell(3, 5).attr, 0x1F);  // unselected colour while not focused
  g->set_focus();
  EXPECT_EQ(screen().cell(3, 5).attr, 0x70);  // selected while editing
  g->apply_key(key::kEnd);
  // Positions count from 1, so 10 is the last character of the value and not a place after it.
  EXPECT_EQ(g->pos(), 10);
  EXPECT_EQ(row_text(screen(), 3).substr(5, 5), "ghij ");
  // The four shown columns start at 5, so the last is 5 + 4 - 1 = 8, although the position in the
  // value is 10.
  EXPECT_EQ(screen().col(), 8);  // the cursor on the last shown column
  g->apply_key(key::kHome);
  EXPECT_EQ(row_text(screen(), 3).substr(5, 5), "abcd ");
  g->apply_key('X');
  // assign writes the buffer to S; the X had replaced the a at the first position.
  g->assign();
  g->kill_focus();
  EXPECT_EQ(rt().vars.get("S").str(), "Xbcdefghij");

  // A number shows right-aligned in its width, through a picture when given.
  rt().vars.declare_public("N", Value::number(1234.5, 2, 10));
  // The field's own two colours take the place of the screen's: the first pair shows without
  // focus, the second with it.
  GetPtr n = make_get(4, 0, var_block("N"), "N", "@E 999,999.99", "GR+/R,W+/G");
  n->display();
  EXPECT_EQ(row_text(screen(), 4).substr(0, 11), "  1.234,50 ");
  EXPECT_EQ(screen().cell(4, 0).attr, 0x4E);
  n->set_focus();
  EXPECT_EQ(screen().cell(4, 0).attr, 0x2F);
  EXPECT_EQ(n->buffer(), "  1.234,50");
  // The first digit empties the old number, and the comma moves on to the decimals. With @E the
  // buffer shows a decimal comma, while the value read from it below has a point.
  for (int k : {'7', ',', '2', '5'}) n->apply_key(k);
  EXPECT_EQ(n->buffer(), "      7,25");
  EXPECT_EQ(text_of(n->buffer_value()), "7.25");
}

TEST(Get, InsertKeyTogglesTheModeAndTheCursorShape) {
  TestRuntime t;
  use_headless();
  rt().vars.declare_public("S", Value("abc"));
  GetPtr g = make_get(0, 0, var_block("S"));
  // Ins comes first, so the X is inserted and not typed over the a; the field keeps its three
  // characters and the c falls off the end.
  keyboard().stuff(Value(make_array({Value(key::kIns), Value("X"), Value(Enter)})));
  // A shape unlike any that editing would show, so that the check after read_get can tell that it
  // was restored.
  screen().set_cursor(kCursorNone);
  read_get(*g);
  EXPECT_TRUE(rt().settings.insert);
  EXPECT_EQ(rt().vars.get("S").str(), "Xab");
  EXPECT_EQ(screen().cursor(), kCursorNone);  // the reader puts the shape back
  // READINSERT returns the setting from before the call and then sets the new one.
  EXPECT_TRUE(call("READINSERT", {Value(false)}).logical());
  EXPECT_FALSE(rt().settings.insert);
}

TEST(Get, WhenValidAndSetKeyInTheReader) {
  TestRuntime t;
  use_headless();
  rt().vars.declare_public("N", Value::number(0, 0, 4));
  GetPtr g = make_get(0, 0, var_block("N"), "N");
  int valid_calls = 0;
  // The block gets the field as its first argument. It reads the variable, not the buffer, so it
  // depends on the value having been stored first.
  g->post_block = Value(make_block([&](std::span<const Value> args) {
    ++valid_calls;
    Get* self = get_of(args[0]);
    return Value(self && self->var_get().num() <= 100);  // assigned before VALID runs
  }));
  std::vector<std::string> hooks;
  // The third argument is the name of the field's variable, here N.
  keyboard().set_key(-1, Value(make_block([&](std::span<const Value> args) {
    hooks.push_back(args[2].str());
    return Value();
  })));
  // VALID refuses 150, so read_get goes on with the same field. The key -1 then runs its block,
  // Ctrl+Y empties the number, and 99 passes: two calls of VALID and one of the key block.
  keyboard().stuff(Value(make_array({Value("150"), Value(Enter), Value(-1), Value(Y), Value("99"), Value(Enter)})));
  EXPECT_EQ(read_get(*g), GetExit::Enter);
  EXPECT_EQ(rt().vars.get("N").num(), 99);
  EXPECT_EQ(valid_calls, 2);
  EXPECT_EQ(hooks, std::vector<std::string>{"N"});

  // A WHEN block that gives false ends the read before any key is taken, so the 5 must still be
  // waiting.
  g->pre_block = Value(make_block([](std::span<const Value>) { return Value(false); }));
  keyboard().stuff(Value("5"));
  EXPECT_EQ(read_get(*g), GetExit::When);
  EXPECT_EQ(keyboard().pending(), 1u);  // not read
}

TEST(Get, MessagesFromStoredExpressions) {
  TestRuntime t;
  use_headless();
  rt().vars.declare_public("S", Value("ab"));
  Value gv(std::static_pointer_cast<Object>(make_get(1, 2, var_block("S"), "S", "@!")));
  Object& o = *gv.object();
  // The span only points into the argument list. That is enough because the list lives until the
  // call to the lambda has ended.
  auto send = [&](const char* m, std::initializer_list<Value> args = {}) {
    return o.send(m, std::span<const Value>(args.begin(), args.size()));
  };
  EXPECT_EQ(send("row").num(), 1);
  EXPECT_EQ(send("name").str(), "S");
  EXPECT_EQ(send("type").str(), "C");
  // There is no buffer until the field has focus.
  EXPECT_TRUE(send("buffer").is_nil());
  send("setFocus");
  EXPECT_TRUE(send("hasFocus").logical());
  // The picture works as soon as the buffer is made: the variable still holds "ab", the buffer
  // "AB".
  EXPECT_EQ(send("buffer").str(), "AB");
  send("overStrike", {Value("z")});
  EXPECT_EQ(send("buffer").str(), "ZB");
  EXPECT_EQ(send("pos").num(), 2);
  EXPECT_TRUE(send("changed").logical());
  // A name with a leading underscore sets the member; the same name without it reads it, as with
  // cargo below.
  send("_exitState", {Value(6)});
  EXPECT_EQ(get_of(gv)->exit_state, GetExit::Write);
  EXPECT_EQ(send("untransform").str(), "ZB");
  send("assign");
  EXPECT_EQ(send("varGet").str(), "ZB");
  send("_cargo", {Value(42)});
  EXPECT_EQ(send("cargo").num(), 42);
  send("killFocus");
  EXPECT_FALSE(send("hasFocus").logical());
}

}  // namespace
}  // namespace xb
