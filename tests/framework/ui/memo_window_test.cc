#include "framework/ui/memo_window.h"

#include <gtest/gtest.h>

#include "framework/ui/drivers.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"

namespace ui {
namespace {

using testing::Console;
using xb::Value;

// A memo window of rows 2-12 with a title over `text`, with line length 10
// and word wrap as asked; its text after a run of the scripted keys.
struct MemoRun {
  MemoRun(const std::string& text, Value wrap, const std::string& mode = "E")
      : settings(xb::make_array({Value(mode), Value(4), wrap, Value(true), Value(10), Value(66)})),
        window(H_NEWMEMO("", Value(2), Value(0), Value(12), Value(40), Value("Nota"), Value(), Value(text),
                         Value(settings))) {}
  bool run() { return H_POPUPWINDOW(window).logical_or(false); }
  std::string text() const { return memo_text(window); }
  Value setting(std::size_t n) const { return element(Window(window).state(), n); }
  std::shared_ptr<xb::Array> settings;
  Value window;
};

// Word wrap is on unless setting 3 says otherwise: a typed paragraph comes
// back with a soft break (chr(141) LF) at each wrap, and "Glis" shows.
TEST(MemoWindowWrap, TypedParagraphWrapsAtTheLineLength) {
  Console c;
  MemoRun shown("", Value());
  H_CREATEWINDOW(shown.window);
  EXPECT_NE(c.row_text(3).find("Col:  1    Glis"), std::string::npos);
  MemoRun m("", Value());
  c.script().keys("aaaa bbbb cccc").key("Ctrl+W");
  ASSERT_TRUE(m.run());
  EXPECT_EQ(m.text(), "aaaa bbbb \x8d\ncccc");
  EXPECT_EQ(c.tones(150), 0);
}

// Without wrap a key past the line length is typed and beeps; Ctrl P
// switches wrap on (setting 3 follows) and the line is wrapped from there.
TEST(MemoWindowWrap, WithoutWrapPastTheLengthBeepsAndCtrlPSwitches) {
  Console c;
  MemoRun m("", Value(false));
  c.script().keys("aaaa bbbbbbb").key("Ctrl+W");
  ASSERT_TRUE(m.run());
  EXPECT_EQ(m.text(), "aaaa bbbbbbb");
  EXPECT_EQ(c.tones(150), 2);  // the 11th and 12th characters

  c.script().key("Ctrl+P").keys("c").key("Ctrl+W");
  ASSERT_TRUE(m.run());
  EXPECT_EQ(m.text(), "aaaa \x8d\nbbbbbbbc");
  EXPECT_TRUE(m.setting(3).logical_or(false));
}

// Ctrl B reformats the paragraph at the cursor to the line length; Esc
// afterwards keeps the text as it was.
TEST(MemoWindowWrap, CtrlBReformatsAndEscKeepsTheText) {
  Console c;
  MemoRun m("one two three four\r\nnext", Value(false));
  c.script().key("Ctrl+B").key("Ctrl+W");
  ASSERT_TRUE(m.run());
  EXPECT_EQ(m.text(), "one two \x8d\nthree four\r\nnext");
  c.script().key("Ctrl+B").key("Esc");
  EXPECT_FALSE(m.run());
  EXPECT_EQ(m.text(), "one two \x8d\nthree four\r\nnext");
}

// Shift with the arrows selects, Shift Del cuts into the clipboard the
// forms share, Shift Ins pastes; in view mode the text stays as it was.
TEST(MemoWindowSelection, ShiftDelCutsAndShiftInsPastes) {
  Console c;
  MemoRun m("one two\r\nthree", Value(false));
  c.script().key("Shift+Right").key("Shift+Right").key("Shift+Right").key("Shift+Del");
  c.script().key("Down").key("End").key("Shift+Ins").key("Ctrl+W");
  ASSERT_TRUE(m.run());
  EXPECT_EQ(m.text(), " two\r\nthreeone");
  EXPECT_EQ(c.tones(150), 0);

  MemoRun view("one two", Value(false), "V");
  c.script().key("Shift+End").key("Shift+Del").key("Ctrl+W");
  EXPECT_FALSE(view.run());
  EXPECT_EQ(view.text(), "one two");
}

}  // namespace
}  // namespace ui
