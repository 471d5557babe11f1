#include "framework/ui/memo_window.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "framework/ui/drivers.h"
#include "framework/ui/mouse.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "xbase/registry.h"
#include "xbase/term/headless_terminal.h"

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

// After a run saved with Ctrl W the window shows the saved text from the
// line editing stopped on.
TEST(MemoWindowWrap, TheWindowShowsTheTextAsItStandsAfterTheRun) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(100 + i) + "\r\n";
  auto shows = [](const Console& c, const std::string& s) {
    for (int r = 0; r < 25; ++r) {
      if (c.row_text(r).find(s) != std::string::npos) return true;
    }
    return false;
  };
  for (const bool wrap : {false, true}) {
    Console c;
    MemoRun m(text, Value(wrap));
    H_CREATEWINDOW(m.window);
    c.script().key("Ctrl+PgDn").key("Up").key("End").keys("Z").key("Ctrl+W");
    EXPECT_TRUE(xb::call("RUNMEMO", {m.window}).logical_or(false));
    EXPECT_EQ(m.text().substr(m.text().size() - 11), "line 130Z\r\n");
    EXPECT_TRUE(shows(c, "line 130Z")) << wrap;
    EXPECT_FALSE(shows(c, "line 101")) << wrap;
    H_DESTROYWINDOW(m.window);
  }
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

// The attribute keys type the printed-text markup, Alt Z a NUL that is
// stored as such (shown as chr(23)) and a text's own chr(23) comes back
// unchanged.
TEST(MemoWindowKeys, AttributeKeysTypeTheMarkup) {
  Console c;
  const struct {
    const char* key;
    std::string typed;
  } cases[] = {{"Alt+B", "\x0f"}, {"Alt+I", "\x0e"}, {"Alt+S", "\x11"},
               {"Alt+F", "\x15"}, {"Alt+E", "\x1b"}, {"Alt+Z", std::string(1, '\0')}};
  for (const auto& k : cases) {
    MemoRun m(std::string("a\x17" "b"), Value(false));
    c.script().key(k.key).keys("2").key("Ctrl+W");
    ASSERT_TRUE(m.run()) << k.key;
    EXPECT_EQ(m.text(), k.typed + "2a\x17" "b") << k.key;
  }
  MemoRun shown(std::string("A\0B", 3), Value(false));
  H_CREATEWINDOW(shown.window);
  const Window w(shown.window);
  EXPECT_EQ(c.bytes(w.num(Window::kOriginRow), w.num(Window::kOriginCol), 3), "A\x17" "B");
  EXPECT_EQ(c.tones(150), 0);
}

// F2 and F3 draw with the arrows: single and double lines with their
// corners, insert and word wrap switched off (settings 4 and 3 follow).
// The keys are all typed ahead of the drawing: none is lost or mixed up,
// and a character typed after leaving the drawing mode lands where the
// line ended.
TEST(MemoWindowKeys, ArrowsDrawLinesWithKeysTypedAhead) {
  Console c;
  const struct {
    const char* mode;
    std::string text;
  } cases[] = {{"F2", "\xc4\xc4\xc4\xbf\r\n   \xb3\r\n   x"},
                 {"F3", "\xcd\xcd\xcd\xbb\r\n   \xba\r\n   x"}};
  for (const auto& k : cases) {
    MemoRun m("", Value(true));
    c.script().key(k.mode).key("Right").key("Right").key("Right").key("Down").key("Down");
    c.script().key(k.mode).keys("x").key("Ctrl+W");
    ASSERT_TRUE(m.run()) << k.mode;
    EXPECT_EQ(m.text(), k.text) << k.mode;
    EXPECT_FALSE(m.setting(4).logical_or(true));
    EXPECT_FALSE(m.setting(3).logical_or(true));
  }
}

// The status on the title row follows what the drawing and the markup keys
// moved: once the last key is handled it shows where the cursor stands.
TEST(MemoWindowKeys, TheStatusFollowsTheDrawingAndTheMarkup) {
  Console c;
  const struct {
    std::vector<const char*> keys;
    const char* status;
  } cases[] = {{{"F2", "Right", "Right", "Down", "Down"}, "Lin:  3 Col:  3"}, {{"Alt+B", "Alt+I"}, "Lin:  1 Col:  3"}};
  for (const auto& k : cases) {
    MemoRun m("", Value(true));
    for (const char* key : k.keys) c.script().key(key);
    std::string screen = "(nothing waited for a key)";
    try {
      m.run();
    } catch (const xb::ScriptExhausted& e) {
      screen = e.dump;
    }
    EXPECT_NE(screen.find(k.status), std::string::npos) << k.keys.back() << "\n" << screen;
  }
}

// The mixed single/double junctions are code page 437 bytes in the text
// whether the screen shows them through 437 (BOX_SD=ON) or as the 852
// letters of the same bytes: crossing a double line with a single one
// gives chr(215), and chr(215) as a neighbour counts as that junction.
TEST(MemoWindowKeys, MixedJunctionsAreTheSameBytesWhateverTheScreenShows) {
  Console c;
  const struct {
    std::string text, drawn;
  } cases[] = {{" \xba\r\n\r\n \xba", " \xba\r\n\xc4\xd7\r\n \xba"}, {" \xd7\r\n", " \xd7\r\n\xc4\xd0"}};
  for (const xb::CodePage cp : {xb::CodePage::Cp852, xb::CodePage::Cp437}) {
    c.screen().set_code_page(cp);
    for (const auto& k : cases) {
      MemoRun m(k.text, Value(false));
      c.script().key("Down").key("F2").key("Right").key("Right").key("Ctrl+W");
      ASSERT_TRUE(m.run());
      EXPECT_EQ(m.text(), k.drawn);
    }
  }
  c.screen().set_code_page(xb::CodePage::Cp852);
}

// The bottom buttons and the mouse: ">>" pages down and "<<" back in view
// mode, the wheel moves a line; in edit mode a click in the text places
// the cursor and "Salv" saves.
TEST(MemoWindowMouse, ButtonsWheelAndClicks) {
  Console c;
  c.mouse_on();
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\r\n";
  MemoRun view(text, Value(false), "V");
  H_CREATEWINDOW(view.window);
  auto zones_of = [](const Value& w) {
    std::map<std::string, MouseZone> zones;
    const Value list = Window(w).zones();
    for (std::size_t i = 1; i <= length(list); ++i) zones.emplace(MouseZone(element(list, i)).id(), MouseZone(element(list, i)));
    return zones;
  };
  const std::map<std::string, MouseZone> zones = zones_of(view.window);
  H_DESTROYWINDOW(view.window);
  for (const char* id : {"T", "D", "U", "?", "f", "x"}) EXPECT_TRUE(zones.count(id)) << id;
  EXPECT_FALSE(zones.count("W"));
  auto place = [](const MemoRun& m) { return element(Window(m.window).at(Window::kKindData), 3).num_or(0); };

  c.script().click(zones.at("D").top(), zones.at("D").left()).key("Ctrl+W");
  EXPECT_FALSE(view.run());
  const double paged = place(view);
  EXPECT_GT(paged, 1);
  c.script().wheel(false, 5, 5).wheel(false, 5, 5).key("Ctrl+W");
  view.run();
  EXPECT_EQ(place(view), paged + 2);
  c.script().click(zones.at("U").top(), zones.at("U").left()).click(zones.at("U").top(), zones.at("U").left());
  c.script().key("Ctrl+W");
  view.run();
  EXPECT_EQ(place(view), 1);

  MemoRun edit("abc\r\ndef", Value(false));
  H_CREATEWINDOW(edit.window);
  const int row = Window(edit.window).num(Window::kOriginRow);
  const int col = Window(edit.window).num(Window::kOriginCol);
  const std::map<std::string, MouseZone> edit_zones = zones_of(edit.window);
  H_DESTROYWINDOW(edit.window);
  ASSERT_TRUE(edit_zones.count("W"));
  EXPECT_FALSE(edit_zones.count("x"));  // 80 columns: no room for "Esc" beside "Salv"
  c.script().click(row + 1, col + 2).keys("X").click(edit_zones.at("W").top(), edit_zones.at("W").left());
  EXPECT_TRUE(edit.run());
  EXPECT_EQ(edit.text(), "abc\r\ndeXf");
  EXPECT_EQ(c.tones(150), 0);
}

// Dragging with the left button held: the cursor follows the mouse into
// the text and, below the text, the text moves a line per step; the
// release ends it (a later move does nothing). "?" runs the window's own
// help key.
TEST(MemoWindowMouse, DraggingMovesTheCursorAndHelpRunsTheWindowsKey) {
  Console c;
  c.mouse_on();
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\r\n";
  MemoRun m(text, Value(false));
  H_CREATEWINDOW(m.window);
  const int row = Window(m.window).num(Window::kOriginRow);
  const int col = Window(m.window).num(Window::kOriginCol);
  const int below = row + 20;  // past the window's last text row
  int help_row = -1, help_col = -1;
  const Value zones = Window(m.window).zones();
  for (std::size_t i = 1; i <= length(zones); ++i) {
    const MouseZone z(element(zones, i));
    if (z.id() == "?") {
      help_row = z.top();
      help_col = z.left();
    }
  }
  ASSERT_GE(help_row, 0);
  H_DESTROYWINDOW(m.window);
  int helped = 0;
  Key(element(Window(m.window).func_keys(), 1)).set_action(native([&helped](std::span<const Value>) {
    ++helped;
    return Value();
  }));
  c.script().press(row + 1, col + 2).move(row + 3, col + 4).move(below, col + 4).move(below, col + 4);
  c.script().release(below, col + 4).move(below, col + 4).keys("X");
  c.script().click(help_row, help_col).key("Ctrl+W");
  ASSERT_TRUE(m.run());
  // Row 3 column 4, then two lines down: line 6, before its "6".
  EXPECT_NE(m.text().find("line 5\r\nlineX 6\r\n"), std::string::npos) << m.text();
  EXPECT_EQ(helped, 1);
}

// The window runs on MEMOEDIT's editor with its own user functions, all
// four registered by name: RUNMEMO runs a memo window (Esc gives false and
// keeps the text), CREATE2MEMO draws it with its help row, and the user
// functions outside a memo window leave every key to the editor.
TEST(MemoWindowKeys, RegisteredByName) {
  Console c;
  MemoRun m("abc", Value(false));
  c.script().keys("x").key("Esc");
  H_CREATEWINDOW(m.window);
  EXPECT_FALSE(xb::call("RUNMEMO", {m.window}).logical_or(true));
  EXPECT_EQ(m.text(), "abc");
  Window(m.window).put(Window::kHelpRow, Value());
  xb::call("CREATE2MEMO", {m.window});
  EXPECT_EQ(Window(m.window).at(Window::kHelpRow).str_or(), "Shift F1-ajutor, Ctrl W-terminare cu salvare, ESC-abandon");
  // The status where the Esc left the cursor, after the x.
  EXPECT_NE(c.row_text(3).find("Col:  2"), std::string::npos) << c.row_text(3);
  c.script().keys("yz").key("Ctrl+W");
  const Value edited = xb::call("MEMOEDIT", {Value(""), Value(5), Value(5), Value(10), Value(30), Value(true),
                                             Value("H_MEMOF_E")});
  EXPECT_EQ(edited.str_or(), "yz");
  EXPECT_TRUE(xb::call("RUNMEMO", {Value("no window")}).is_nil());
  EXPECT_TRUE(xb::call("CREATE2MEMO", {Value(xb::make_array())}).is_nil());
  for (const char* name : {"H_MEMOF_V", "H_MEMOF_E"}) {
    EXPECT_EQ(xb::call(name, {Value(0), Value(1), Value(0)}).num_or(-1), 0) << name;
  }
}

}  // namespace
}  // namespace ui
