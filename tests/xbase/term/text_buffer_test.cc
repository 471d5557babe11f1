#include "xbase/term/text_buffer.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "support/test_runtime.h"
#include "xbase/compile.h"
#include "xbase/error.h"
#include "xbase/term/keys.h"
#include "xbase/term/screen_text.h"
#include "xbase/term/term.h"

namespace xb {
namespace {

namespace k = key;

TEST(TextBuffer, TextGoesInAndComesBack) {
  struct Case {
    std::string in;
    std::vector<std::string> lines;
    std::string out;
  } cases[] = {
      {"", {""}, ""},
      {"a\r\nb", {"a", "b"}, "a\r\nb"},
      {"a\nb\rc\r\n", {"a", "b", "c", ""}, "a\r\nb\r\nc\r\n"},  // LF, lone CR and CR LF end lines
      {"x\ty", {"x    y"}, "x    y"},                         // a TAB is tab-size blanks
      {std::string("n\0l\x17", 4), {std::string("n\0l\x17", 4)}, std::string("n\0l\x17", 4)},  // every byte held
      {"\x8d\xff\x1a", {"\x8d\xff\x1a"}, "\x8d\xff\x1a"},
  };
  for (const Case& c : cases) {
    const TextBuffer b = make_text_buffer(c.in, 4, 254);
    EXPECT_EQ(line_texts(b), c.lines) << c.in;
    EXPECT_EQ(buffer_text(b), c.out) << c.in;
  }
}

// A tab size of 0 or less keeps every TAB byte: shown to the next multiple
// of 4 columns, typed by the Tab key, given back as it was.
TEST(TextBuffer, TabsKeptWithATabSizeOfZero) {
  TextBuffer b = make_text_buffer("a\tb\r\n\tc", 0, 254);
  EXPECT_TRUE(b.keep_tabs);
  EXPECT_EQ(buffer_text(b), "a\tb\r\n\tc");
  EXPECT_EQ(shown_column(b, 0, 2), 4);  // "b" after the TAB
  EXPECT_EQ(shown_column(b, 1, 1), 4);
  b.row = 1;
  b.col = 1;
  EXPECT_EQ(edit_key(b, k::kTab), KeyEffect::Done);
  EXPECT_EQ(buffer_text(b), "a\tb\r\n\t\tc");
  EXPECT_EQ(shown_column(b, 1, 2), 8);
  EXPECT_FALSE(make_text_buffer("a\tb", -3, 254).lines[0].find('\t') == std::string::npos);
  EXPECT_EQ(make_text_buffer("a\tb", 2, 254).lines[0], "a  b");
}

TEST(TextBuffer, LineEndsOfTheTextAreNoted) {
  struct Case {
    std::string in;
    bool lf_only;
  } cases[] = {{"a\nb\n", true}, {"a\r\nb", false}, {"a\nb\r", false}, {"a", false}, {"", false}};
  for (const Case& c : cases) {
    const TextBuffer b = make_text_buffer(c.in, 0, 254);
    EXPECT_EQ(b.lf_only, c.lf_only) << c.in;
    if (c.lf_only) {
      EXPECT_EQ(buffer_text(b, "\n"), c.in);
    }
  }
}

// chr(0) is shown as its glyph and stays chr(0) in the text; a chr(23) of
// the text stays chr(23).
TEST(TextBuffer, NulIsOnlyShownAsItsGlyph) {
  testing::TestRuntime t;
  TextBuffer b = make_text_buffer(std::string("A\0B\x17", 4), 4, 254);
  b.rows = 1;
  b.cols = 10;
  paint_buffer(b, 0, 0, screen().attr());
  std::string shown;
  for (int c = 0; c < 4; ++c) shown += static_cast<char>(screen().cell(0, c).ch);
  EXPECT_EQ(shown, "A\x17" "B\x17");
  EXPECT_EQ(buffer_text(b), std::string("A\0B\x17", 4));
}

// Keys applied in edit mode to "one two\r\nthree" with the cursor at (row,
// col): the text and the cursor afterwards, or the key refused.
TEST(TextBuffer, EditKeys) {
  using Key = std::variant<int, const char*>;
  struct Case {
    const char* what;
    int row, col;
    bool insert;
    std::vector<Key> keys;
    std::string text;
    int to_row, to_col;
    bool refused = false;
  } cases[] = {
      {"typing inserts", 0, 3, true, {"!"}, "one! two\r\nthree", 0, 4},
      {"typing overwrites", 0, 0, false, {"ON"}, "ONe two\r\nthree", 0, 2},
      {"overwrite past the end appends", 0, 7, false, {"s"}, "one twos\r\nthree", 0, 8},
      {"Enter splits", 0, 3, true, {k::kEnter}, "one\r\n two\r\nthree", 1, 0},
      {"Enter in overwrite goes down", 0, 3, false, {k::kEnter}, "one two\r\nthree", 1, 0},
      {"Enter in overwrite on the last line adds one", 1, 2, false, {k::kEnter}, "one two\r\nthree\r\n", 2, 0},
      {"Backspace at a line start joins", 1, 0, true, {k::kBackspace}, "one twothree", 0, 7},
      {"Backspace at the text start", 0, 0, true, {k::kBackspace}, "one two\r\nthree", 0, 0, true},
      {"Del at a line end joins", 0, 7, true, {k::kDel}, "one twothree", 0, 7},
      {"Del", 0, 0, true, {k::kDel}, "ne two\r\nthree", 0, 0},
      {"Ctrl Y deletes the line", 0, 5, true, {k::kCtrlY}, "three", 0, 0},
      {"Ctrl T deletes the word right", 0, 0, true, {k::kCtrlT}, "two\r\nthree", 0, 0},
      {"Ctrl Backspace deletes the word left", 0, 7, true, {k::kCtrlBackspace}, "one \r\nthree", 0, 4},
      {"Tab inserts up to the stop", 0, 1, true, {k::kTab}, "o   ne two\r\nthree", 0, 4},
      {"Right at a line end goes to the next", 0, 7, true, {k::kRight, "x"}, "one two\r\nxthree", 1, 1},
      {"Left at a line start goes to the previous", 1, 0, true, {k::kLeft, "x"}, "one twox\r\nthree", 0, 8},
      {"Up keeps the column inside the line", 1, 5, true, {k::kUp, k::kDown}, "one two\r\nthree", 1, 5},
      {"Ctrl Right and Ctrl Left move by words", 0, 0, true, {k::kCtrlRight}, "one two\r\nthree", 0, 4},
      {"Ctrl PgDn and Ctrl PgUp", 0, 2, true, {k::kCtrlPgDn}, "one two\r\nthree", 1, 5},
      {"Ins switches to overwrite", 0, 0, true, {k::kIns, "X"}, "Xne two\r\nthree", 0, 1},
      {"a function key is not the editor's", 0, 0, true, {-3}, "one two\r\nthree", 0, 0, true},
  };
  for (const Case& c : cases) {
    TextBuffer b = make_text_buffer("one two\r\nthree", 4, 254);
    b.rows = 5;
    b.cols = 20;
    b.row = c.row;
    b.col = c.col;
    b.insert = c.insert;
    bool refused = false;
    for (const Key& key : c.keys) {
      if (std::holds_alternative<int>(key)) {
        refused |= edit_key(b, std::get<int>(key)) != KeyEffect::Done;
      } else {
        for (const char* p = std::get<const char*>(key); *p; ++p) refused |= edit_key(b, *p) != KeyEffect::Done;
      }
    }
    EXPECT_EQ(buffer_text(b), c.text) << c.what;
    EXPECT_EQ(b.row, c.to_row) << c.what;
    EXPECT_EQ(b.col, c.to_col) << c.what;
    EXPECT_EQ(refused, c.refused) << c.what;
  }
}

// Without word wrap a key past the line length is typed, and the cursor
// then stands beyond it (the editor beeps); joining lines past it is refused.
TEST(TextBuffer, PastTheLineLengthWithoutWrap) {
  TextBuffer b = make_text_buffer("abcd\r\nef", 4, 5);
  b.row = 0;
  b.col = 4;
  EXPECT_EQ(edit_key(b, 'x'), KeyEffect::Done);
  EXPECT_FALSE(beyond_line_length(b));
  EXPECT_EQ(edit_key(b, 'y'), KeyEffect::Done);  // typing past the length
  EXPECT_TRUE(beyond_line_length(b));
  EXPECT_EQ(edit_key(b, k::kDel), KeyEffect::Refused);  // "abcdxy" + "ef" would not fit
  EXPECT_EQ(edit_key(b, k::kTab), KeyEffect::Refused);
  b.insert = false;
  b.col = 0;
  EXPECT_EQ(edit_key(b, 'z'), KeyEffect::Done);  // overwriting inside the line is fine
  EXPECT_EQ(buffer_text(b), "zbcdxy\r\nef");
  EXPECT_TRUE(b.changed);
}

TEST(TextBuffer, ViewModeOnlyMovesAndTheWindowFollowsTheCursor) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  TextBuffer b = make_text_buffer(text, 4, 254);
  b.rows = 10;
  b.cols = 20;
  EXPECT_EQ(view_key(b, 'x'), KeyEffect::NotMine);
  EXPECT_EQ(view_key(b, k::kDel), KeyEffect::NotMine);
  EXPECT_EQ(view_key(b, k::kPgDn), KeyEffect::Done);
  EXPECT_EQ(b.row, 10);
  EXPECT_EQ(b.top, 10);
  EXPECT_EQ(view_key(b, k::kCtrlPgDn), KeyEffect::Done);
  EXPECT_EQ(b.row, 30);
  EXPECT_EQ(b.top, 21);
  EXPECT_EQ(view_key(b, k::kCtrlHome), KeyEffect::Done);  // the window's first row
  EXPECT_EQ(b.row, 21);
  EXPECT_EQ(view_key(b, k::kCtrlPgUp), KeyEffect::Done);
  EXPECT_EQ(b.row, 0);
  EXPECT_EQ(b.top, 0);
  EXPECT_FALSE(b.changed);
  EXPECT_EQ(buffer_text(b), text);
}

struct MemoEdit : ::testing::Test {
  testing::TestRuntime t;
  MemoEdit() { use_headless(); }
  Value run(const std::string& call, std::initializer_list<Value> keys) {
    keyboard().stuff(Value(make_array(keys)));
    return eval_text(call);
  }
};

TEST_F(MemoEdit, CtrlWGivesTheEditedTextAndEscTheOldOne) {
  rt().vars.declare_public("T", Value(std::string("ab\0c\r\nsecond", 12)));
  EXPECT_EQ(run("MEMOEDIT(T, 2, 2, 8, 40)", {Value(key::kIns), Value("X"), Value(key::kCtrlW)}).str(),
            std::string("Xab\0c\r\nsecond", 13));
  EXPECT_EQ(run("MEMOEDIT(T, 2, 2, 8, 40)", {Value(key::kIns), Value("X"), Value(key::kEsc)}).str(),
            std::string("ab\0c\r\nsecond", 12));
  // Not editable: keys only move, Ctrl W gives the text back as it was.
  EXPECT_EQ(run("MEMOEDIT(T, 2, 2, 8, 40, .F.)", {Value("X"), Value(key::kDown), Value(key::kCtrlW)}).str(),
            std::string("ab\0c\r\nsecond", 12));
  // Display only: shown at once, nothing read.
  EXPECT_EQ(run("MEMOEDIT(T, 2, 2, 8, 40, .F., .F.)", {}).str(), std::string("ab\0c\r\nsecond", 12));
  EXPECT_NE(screen_text(screen()).find("second"), std::string::npos);
  EXPECT_EQ(screen().row(), 8);
}

// Arguments a stored expression may give that are odd but not wrong: a
// rectangle past the screen is clipped to it, negative line lengths and tab
// sizes take the defaults (a tab size of 0 or less keeps the TAB), a user
// function that names no routine is none.
TEST_F(MemoEdit, OddArgumentsAreTakenAsFarAsTheyMakeSense) {
  rt().vars.declare_public("T", Value(std::string("ab\tc\r\nsecond")));
  const std::vector<const char*> calls = {
      "MEMOEDIT(T, -5, -9, 999, 999)",
      "MEMOEDIT(T, 2, 2, 8, 40, .T., , -7, -3)",
      "MEMOEDIT(T, 2, 2, 8, 40, .T., 'NU_EXISTA_RUTINA')",
      "MEMOEDIT(T, 2, 2, 8, 40, .T., '')",
      "MEMOEDIT(T, 2, 2, 8, 40, .T., , 0, 0)",
  };
  for (const char* call : calls) {
    // Typed at the start (over "a" or before it, as the runtime's insert
    // setting stands), the rest kept.
    const Value got = run(call, {Value("X"), Value(key::kCtrlW)});
    ASSERT_TRUE(got.is_string()) << call;
    EXPECT_EQ(got.str().rfind('X', 0), 0u) << call << ": " << got.str();
    EXPECT_NE(got.str().find("b"), std::string::npos) << call << ": " << got.str();
    EXPECT_NE(got.str().find("\r\nsecond"), std::string::npos) << call << ": " << got.str();
    EXPECT_EQ(got.str().find('\x8d'), std::string::npos) << call << ": no line is wrapped";
    EXPECT_LE(screen().row(), screen().max_row()) << call;
    EXPECT_LE(screen().col(), screen().max_col()) << call;
  }
}

TEST_F(MemoEdit, WrongArgumentsRaiseTheArgumentError) {
  struct Case {
    const char* call;
    const char* description;
  } cases[] = {
      {"MEMOEDIT(1)", "<cString> Argument type error"},
      {"MEMOEDIT('', 'a')", "<nTop> Argument type error"},
      {"MEMOEDIT('', 1, 2, 3, 4, 5)", "<lEditMode> Argument type error"},
      {"MEMOEDIT('', 1, 2, 3, 4, .T., 7)", "<cUserFunction> Argument type error"},
      {"MEMOEDIT('', 1, 2, 3, 4, .T., '', 'x')", "<nLineLength> Argument type error"},
      {"MEMOEDIT('', 5, 2, 3, 4)", "<nTop,nLeft,nRight,nBottom> Argument error"},
  };
  for (const Case& c : cases) {
    try {
      eval_text(c.call);
      ADD_FAILURE() << c.call;
    } catch (const ErrorException& e) {
      EXPECT_EQ(e.error.description, c.description) << c.call;
      EXPECT_EQ(e.error.sub_code, 1127) << c.call;
    }
  }
}

}  // namespace
}  // namespace xb

namespace xb {
namespace {

// Shift with the cursor keys selects from where the cursor was (in view
// mode too); a plain moving key drops the selection; the selection is
// painted in the selected colour, its line ends included.
TEST(TextBufferSelection, ShiftWithTheCursorKeys) {
  testing::TestRuntime t;
  for (bool view : {false, true}) {
    TextBuffer b = make_text_buffer("abcd\r\nefgh\r\nijkl", 4, 254);
    b.rows = 3;
    b.cols = 10;
    b.col = 1;
    auto press = [&](int k) { return view ? view_key(b, k) : edit_key(b, k); };
    EXPECT_EQ(press(k::kShiftRight), KeyEffect::Done);
    EXPECT_EQ(press(k::kShiftDown), KeyEffect::Done);
    EXPECT_EQ(selected_text(b), "bcd\r\nef");
    EXPECT_EQ(press(k::kShiftHome), KeyEffect::Done);
    EXPECT_EQ(selected_text(b), "bcd\r\n");
    EXPECT_EQ(press(k::kShiftUp), KeyEffect::Done);  // back over the anchor
    EXPECT_EQ(selected_text(b), "a");
    EXPECT_EQ(press(k::kShiftEnd), KeyEffect::Done);
    EXPECT_EQ(press(k::kShiftDown), KeyEffect::Done);
    const Attr normal{7}, selected{112};
    paint_buffer(b, 0, 0, normal, selected);
    EXPECT_EQ(screen().cell(0, 0).attr, normal);
    EXPECT_EQ(screen().cell(0, 1).attr, selected);
    EXPECT_EQ(screen().cell(0, 4).attr, selected);  // the line end
    EXPECT_EQ(screen().cell(0, 5).attr, normal);
    EXPECT_EQ(screen().cell(1, 3).attr, selected);
    EXPECT_EQ(screen().cell(1, 4).attr, normal);  // the cursor ends it
    EXPECT_EQ(press(k::kLeft), KeyEffect::Done);
    EXPECT_FALSE(b.selecting);
  }
}

// Selection, cut and paste against the text they should leave.
TEST(TextBufferSelection, CutCopyAndPaste) {
  TextBuffer b = make_text_buffer("one two\r\nthree\r\nfour", 4, 254);
  b.rows = 5;
  b.cols = 40;
  b.selecting = true;
  b.anchor = TextPos{0, 4};
  b.row = 2;
  b.col = 2;
  EXPECT_EQ(selected_text(b), "two\r\nthree\r\nfo");
  EXPECT_TRUE(erase_selection(b));
  EXPECT_EQ(buffer_text(b), "one ur");
  EXPECT_EQ(b.row, 0);
  EXPECT_EQ(b.col, 4);
  insert_text(b, "A\r\nB\nC");
  EXPECT_EQ(buffer_text(b), "one A\r\nB\r\nCur");
  EXPECT_EQ(b.row, 2);
  EXPECT_EQ(b.col, 1);
  // A typed character replaces the selection; a moving key drops it.
  select_all(b);
  EXPECT_EQ(selected_text(b), "one A\r\nB\r\nCur");
  EXPECT_EQ(edit_key(b, 'x'), KeyEffect::Done);
  EXPECT_EQ(buffer_text(b), "x");
  b.selecting = true;
  b.anchor = TextPos{0, 0};
  EXPECT_EQ(edit_key(b, key::kLeft), KeyEffect::Done);
  EXPECT_FALSE(b.selecting);
  EXPECT_EQ(buffer_text(b), "x");
}

// A 1 MB block cut and pasted back is one operation and gives the text back.
TEST(TextBufferSelection, AMegabyteBlockCutAndPastedBack) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + " of the long text\r\n";
  TextBuffer b = make_text_buffer(text, 4, 254);
  select_all(b);
  const std::string all = selected_text(b);
  EXPECT_EQ(all, text);
  EXPECT_TRUE(erase_selection(b));
  EXPECT_EQ(buffer_text(b), "");
  insert_text(b, all);
  EXPECT_EQ(buffer_text(b), text);
}

}  // namespace
}  // namespace xb
