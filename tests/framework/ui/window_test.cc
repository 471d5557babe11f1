/*
 * Drives the windows of the text-mode UI through their H_ routines and checks the cells, keys and
 * state they leave behind. Each test builds a Console, queues keys or mouse events in its script
 * where input is needed, and then reads back the screen, the active window or the window's own
 * fields. A window value has to be created before it is activated, and only one may be active at a
 * time, so the order of calls in a test matters. The multi-window tests use windows that log their
 * runs in a vector owned by the test, which shows the path control took.
 */
#include "framework/ui/window.h"

#include <gtest/gtest.h>

#include "framework/ui/coords.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/message_window.h"
#include "framework/ui/palette.h"
#include "framework/ui/texts.h"
#include "xbase/compile.h"
#include "framework/ui/state.h"
#include "framework/ui/input.h"
#include "framework/ui/ui_support.h"
#include "xbase/term/image_value.h"

namespace ui {
namespace {

using testing::Console;

// The last four arguments stay nil, the tenth being the place where member() passes its run block,
// so the tests create and activate these windows by hand.
Value framed(const std::string& type, int top, int left, int bottom, int right, const std::string& title = "") {
  return H_NEWWINDOW(type, Value(top), Value(left), Value(bottom), Value(right), Value(title), Value(), Value(),
                     Value(), Value());
}

// A window whose run reads keys until one of its exit keys, whose action
// gives the result; `ran` collects the number of each run.
Value member(int top, int left, int bottom, int right, const std::string& type, int number, std::vector<int>* ran) {
  // The block keeps the pointer `ran`, so the vector must outlive every run of the window.
  Value run = native([number, ran](std::span<const Value> a) {
    ran->push_back(number);
    Window w(a[0]);
    for (;;) {
      // The exit keys are looked up again on each pass, so keys a set adds to the window count as
      // well. A key that is not among them is dropped and the loop reads the next one.
      const Key exit = find_key(w.exit_keys(), H_INKEY(0.0));
      if (exit.valid()) return xb::eval(exit.action(), {});
    }
  });
  Window w(H_NEWWINDOW(type, Value(top), Value(left), Value(bottom), Value(right), Value(""), Value(), Value(),
                       Value(), run));
  // Enter (13) is the one exit key added here and makes the run give true. Any other way out of
  // the loop needs a key added elsewhere.
  w.exit_keys().arr().items.push_back(Key::make(Value(13), "", returning(Value(true))).value());
  return w.value();
}

TEST(Window, CentringHelpersOnATwentyFiveByEightyScreen) {
  Console c;
  // Ten rows from 7 to 16 leave 7 rows above and 8 below, the odd row going underneath. Eleven
  // rows also start at 7, with 7 on both sides.
  EXPECT_EQ(H_WTOP(10), 7);
  EXPECT_EQ(H_WTOP(11), 7);
  EXPECT_EQ(H_WBOTTOM(10), 16);
  EXPECT_EQ(H_WLEFT(40), 20);
  EXPECT_EQ(H_WRIGHT(40), 59);
  // The halved difference rounds down, not towards zero: (80 - 81) / 2 gives -1, and the result is
  // not clamped to the screen.
  EXPECT_EQ(H_WLEFT(81), -1);  // wider than the screen: left of column 0
}

TEST(Window, FramedTitledWindowDrawsBoxTitleAndJunctions) {
  Console c;
  const Value w = framed("", 5, 10, 12, 40, "Titlu");
  H_CREATEWINDOW(w);
  EXPECT_EQ(c.at(5, 10), 0xDA);
  EXPECT_EQ(c.at(5, 40), 0xBF);
  EXPECT_EQ(c.at(12, 10), 0xC0);
  EXPECT_EQ(c.at(12, 40), 0xD9);
  // The inside of the frame is columns 11 to 39, 29 cells, so the five letters of the title get 12
  // blanks on each side.
  EXPECT_EQ(c.bytes(6, 11, 29), std::string(12, ' ') + "Titlu" + std::string(12, ' '));
  EXPECT_EQ(c.at(7, 10), 0xC3);
  EXPECT_EQ(c.at(7, 40), 0xB4);
  EXPECT_EQ(c.bytes(7, 11, 29), std::string(29, '\xC4'));
  H_ACTWINDOW(w);
  EXPECT_EQ(Window(w).num(Window::kOriginRow), 8);
  EXPECT_EQ(Window(w).num(Window::kOriginCol), 11);
  // H_SETPOS counts from the client origin while xb::screen() counts from the screen corner, so
  // 0,0 here is 8,11 there.
  H_SETPOS(0, 0);
  EXPECT_EQ(xb::screen().row(), 8);
  EXPECT_EQ(xb::screen().col(), 11);
  EXPECT_EQ(H_MAXROW(), 3);  // client rows 8..11
  EXPECT_EQ(H_MAXCOL(), 28);
  H_SETPOS(2, std::nullopt);
  EXPECT_EQ(H_ROW(), 2);
  EXPECT_EQ(H_COL(), 0);
  // Origin plus offset: 8 + 3 = 11 for the row and 11 + 3 = 14 for the column.
  EXPECT_EQ(H_SCREENROW(3), 11);
  EXPECT_EQ(H_SCREENCOL(3), 14);
}

TEST(Window, SingleDoubleJunctionsWhileInactiveWithBoxSd) {
  Console c;
  // Must be set before the window is created, because creation already draws the junctions. With
  // it on, an inactive window has a double title line, which turns single while the window is
  // active.
  ui_state().box_sd = true;
  const Value w = framed("", 5, 10, 12, 40, "Titlu");
  H_CREATEWINDOW(w);
  EXPECT_EQ(c.at(7, 10), 0xC6);
  EXPECT_EQ(c.at(7, 40), 0xB5);
  H_ACTWINDOW(w);
  EXPECT_EQ(c.at(7, 10), 0xC3);
  EXPECT_EQ(c.at(7, 40), 0xB4);
  H_DEACTWINDOW(false, true);
  EXPECT_EQ(c.at(7, 10), 0xC6);
  EXPECT_EQ(c.at(7, 40), 0xB5);
}

TEST(Window, PopupEndedByEscLeavesTheWholeScreenAsItWas) {
  Console c;
  const Value background = framed("", 1, 2, 20, 70, "Fundal");
  Window(background).put(Window::kHelpRow, Value("Textul de ajutor al ferestrei"));
  H_CREATEWINDOW(background);
  H_ACTWINDOW(background);
  // Taken with the background active, so the comparison also covers its help text on the bottom
  // row.
  const xb::ScreenImage before = c.whole();
  const Value popup_window =
      H_NEWMESSAGE("", Value(), Value(), Value(), Value(), Value("Mesaj"), Value(), make_record({Value("O linie")}));
  c.script().key("Esc");
  // The fallback is the opposite of the expected answer, so a result that holds no logical value
  // fails the test too.
  EXPECT_FALSE(H_POPUPWINDOW(popup_window).logical_or(true));
  EXPECT_TRUE(c.whole() == before);
  EXPECT_TRUE(Window(background).same(active_window()));
}

TEST(Window, LifeCycleMisuseEndsTheProgramWithCodeTwo) {
  struct Case {
    const char* name;
    std::function<void()> misuse;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"create twice",
       [] {
         const Value w = framed("", 2, 2, 6, 20);
         H_CREATEWINDOW(w);
         H_CREATEWINDOW(w);
       },
       "Fereastra este deja creata !"},
      {"activate a new window", [] { H_ACTWINDOW(framed("", 2, 2, 6, 20)); }, "Fereastra nu poate fi activata !"},
      {"activate over an active one",
       [] {
         const Value a = framed("", 2, 2, 6, 20), b = framed("", 8, 2, 12, 20);
         H_CREATEWINDOW(a);
         H_CREATEWINDOW(b);
         H_ACTWINDOW(a);
         H_ACTWINDOW(b);
       },
       "Exista deja o fereastra activa !"},
      {"destroy a new window", [] { H_DESTROYWINDOW(framed("", 2, 2, 6, 20)); }, "Fereastra nu poate fi distrusa !"},
      {"row without a window", [] { H_ROW(); }, "Nu exista fereastra activa !"},
      {"exit key without a window", [] { H_SETEXITKEY(Value(), H_NEWKEY(Value(13), "", returning(Value(true)))); },
       "Nu exista fereastra activa !"},
      {"end out of order",
       [] {
         // The two windows have the same type and coordinates but are separate values, so the pair
         // is matched by identity and not by position.
         H_BEGWINDOW(framed("", 2, 2, 6, 20));
         H_ENDWINDOW(framed("", 2, 2, 6, 20));
       },
       "Secventa h_BegWindow, h_EndWindow eronata !"},
      {"background activated",
       [] {
         const Value s = H_NEWSCREEN("", Value(), Value(), Value(), Value(), Value());
         H_CREATEWINDOW(s);
         H_ACTWINDOW(s);
       },
       "Fereastra de tip ECRAN nu poate fi activata !"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new Console for each case keeps the output and the scripted key of one case out of the
    // next.
    Console c;
    c.script().key("Enter");  // the message waits for a key
    EXPECT_EQ(testing::exit_code_of(k.misuse), 2);
    EXPECT_NE(c.console().find(std::string("\nEROARE: ") + k.message), std::string::npos) << c.console();
    EXPECT_NE(c.console().find("\nApelat din "), std::string::npos);
  }
}

TEST(Window, SavedAreaTakesTheShadowRoomOnlyBeforeTheLastColumn) {
  Console c;
  const Value inside = framed("O", 3, 10, 7, 40);
  const Value at_edge = framed("O", 3, 40, 7, 79);
  H_CREATEWINDOW(inside);
  H_CREATEWINDOW(at_edge);
  const xb::ScreenImage* a = xb::image_of(Window(inside).at(Window::kSavedArea));
  const xb::ScreenImage* b = xb::image_of(Window(at_edge).at(Window::kSavedArea));
  ASSERT_TRUE(a && b);
  // Rows 3 to 7 and columns 10 to 40 are 5 by 31 cells, and the shadow adds one to each, giving 6
  // by 32.
  EXPECT_EQ(a->rows(), 6);
  EXPECT_EQ(a->cols(), 32);
  // Ending in column 79 leaves no shadow column, and then the extra row is dropped as well,
  // although row 8 is on the screen: 5 by 40.
  EXPECT_EQ(b->rows(), 5);
  EXPECT_EQ(b->cols(), 40);
}

TEST(Window, DestroyPutsBackWhatWasUnderAWindowPartlyOffTheScreen) {
  Console c;
  // Dots instead of blanks, so that a cell cleared rather than restored shows up in the
  // comparison.
  xb::screen().fill(0, 0, 24, 79, '.', 0x07);
  const xb::ScreenImage before = c.whole();
  const Value tall = framed("O", 20, 70, 30, 90, "Lung");
  H_CREATEWINDOW(tall);
  EXPECT_EQ(c.at(20, 70), 0xDA);
  H_DESTROYWINDOW(tall);
  EXPECT_TRUE(c.whole() == before);
}

TEST(Window, DeactivationSavesTheHelpRowAndActivationPutsItBack) {
  Console c;
  const Value w = framed("", 2, 2, 10, 40);
  Window(w).put(Window::kHelpRow, Value(std::string(100, 'h')));  // a text longer than the row stays a text
  H_CREATEWINDOW(w);
  H_ACTWINDOW(w);
  EXPECT_EQ(c.bytes(24, 0, 80), std::string(80, 'h'));
  H_DEACTWINDOW();
  EXPECT_NE(c.row_text(24).find("Asteptati !"), std::string::npos);
  // The same field changes its kind: it held the help text before, and after deactivation it holds
  // an image of the row.
  EXPECT_NE(xb::image_of(Window(w).at(Window::kHelpRow)), nullptr);
  H_ACTWINDOW(w);
  EXPECT_EQ(c.bytes(24, 0, 80), std::string(80, 'h'));
}

TEST(Window, DeactivatingToTheParentMakesItTheRememberedWindow) {
  Console c;
  const Value parent = framed("", 1, 1, 20, 60), child = framed("", 5, 5, 10, 30);
  H_CREATEWINDOW(parent);
  H_ACTWINDOW(parent);
  // The parent has to be deactivated before the child can be activated. No window is active when
  // the child is created, yet it gets the one just deactivated as its parent.
  H_DEACTWINDOW();
  H_CREATEWINDOW(child);
  EXPECT_TRUE(Window(child).at(Window::kParent).same_shared(parent));
  H_ACTWINDOW(child);
  // With false as first argument the child itself stays the remembered window; with true, as
  // below, its parent takes that place. Neither call makes a window active.
  H_DEACTWINDOW(false, true);
  EXPECT_TRUE(Window(child).same(remembered_window()));
  H_ACTWINDOW(child);
  H_DEACTWINDOW(true, true);
  EXPECT_TRUE(Window(parent).same(remembered_window()));
  EXPECT_TRUE(active_window().is_nil());
}

TEST(Window, MultiWindowTabWrapsOverInactiveMembersAndEnterPastTheLastEnds) {
  Console c;
  std::vector<int> ran;
  const Value set = make_record({member(1, 0, 5, 30, "", 1, &ran), member(7, 0, 11, 30, "I", 2, &ran),
                                 member(13, 0, 17, 30, "", 3, &ran)});
  c.script().key("Tab").key("Enter").key("Enter");
  xb::Screen& s = c.screen();
  const xb::ScreenImage before = s.save(0, 0, 23, 79);
  EXPECT_TRUE(H_MULTIWINDOW(set, Value(), Value(3)).logical_or(false));
  // The set starts at member 3, Tab wraps to 1, Enter there skips the inactive 2 and goes to 3,
  // and Enter in 3 has no member left to go to and ends the set with true.
  EXPECT_EQ(ran, (std::vector<int>{3, 1, 3}));
  EXPECT_TRUE(s.save(0, 0, 23, 79) == before);  // the help row says "Asteptati !": no caller came back
  // The Tab keys the set added are gone again; the click keys stay.
  EXPECT_FALSE(find_key(Window(element(set, 1)).exit_keys(), 9).valid());
  EXPECT_TRUE(find_key(Window(element(set, 1)).exit_keys(), 1002).valid());
  EXPECT_TRUE(ui_state().multi_sets.empty());
}

TEST(Window, MultiWindowOfInactiveMembersReturnsAtOnce) {
  Console c;
  std::vector<int> ran;
  const Value set = make_record({member(1, 0, 5, 30, "I", 1, &ran), member(7, 0, 11, 30, "I", 2, &ran)});
  const xb::ScreenImage before = c.whole();
  // Starts at -1, so that the expected 0 proves the end block was called, with 0 as the last
  // member when none ran.
  int last = -1;
  const Value end = native([&last](std::span<const Value> a) {
    last = static_cast<int>(a[0].num());
    return a[1];
  });
  EXPECT_TRUE(H_MULTIWINDOW(set, Value(), Value(), end).is_nil());
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(last, 0);
  EXPECT_TRUE(c.whole() == before);
  // An inactive member is not even created.
  EXPECT_EQ(Window(element(set, 1)).life(), kNew);
}

TEST(Window, MultiWindowClickTakesAnotherMemberWithTheClickHandedOver) {
  Console c;
  c.mouse_on();
  std::vector<int> ran;
  const Value set = make_record({member(1, 0, 5, 30, "", 1, &ran), member(7, 0, 11, 30, "", 2, &ran)});
  // Row 9, column 10 lies in the second member (rows 7 to 11), while the first one is running. Esc
  // then ends the set from the second.
  c.script().click(9, 10).wait(1).key("Esc");
  EXPECT_FALSE(H_MULTIWINDOW(set).logical_or(true));
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(Window(element(set, 2)).hand_over(), "A");
}

TEST(Window, DraggingStopsAtTheScreenEdgesAndLeavesTheBottomBar) {
  Console c;
  c.mouse_on();
  Window w(framed("", 2, 10, 6, 30));
  w.zones().arr().items.push_back(MouseZone::make("M", 3, 11, 3, 29, Value(1)).value());
  // Row 23 is outside the window, so this zone must keep its place during the drag, while the zone
  // on row 3 travels with the window.
  w.zones().arr().items.push_back(MouseZone::make("x", 23, 38, 24, 42, Value(" Esc ")).value());
  H_CREATEWINDOW(w.value());
  H_ACTWINDOW(w.value());
  // The first move is 4 up and 5 left and would put the top at -2, so it stops at 0. The second
  // would carry the right edge past 79, so it stops there, and the width of 21 columns puts the
  // left edge at 59.
  c.script().press(4, 20).wait(0.5).move(0, 15).move(0, 90).release(0, 90);
  // The held press must be read as 1002 first; H_MOVEWINDOW then takes the moves and the release
  // from the script.
  ASSERT_EQ(X_INKEY(0.0), 1002);
  int calls = 0;
  const Value moved = native([&calls](std::span<const Value>) {
    ++calls;
    return Value();
  });
  EXPECT_TRUE(H_MOVEWINDOW(w.value(), moved));
  EXPECT_EQ(w.top(), 0);
  EXPECT_EQ(w.bottom(), 4);
  EXPECT_EQ(w.right(), 79);
  EXPECT_EQ(w.left(), 59);
  // The block is called once for each of the two moves, including those cut short at an edge.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(MouseZone(element(w.zones(), 1)).top(), 1);
  EXPECT_EQ(MouseZone(element(w.zones(), 2)).left(), 38);
  EXPECT_EQ(c.at(0, 59), 0xDA);
  EXPECT_EQ(c.at(2, 10), ' ');  // the old place shows what was under it
}

TEST(Window, ADragGivesTheInvalidKeySignalForAnythingButAMove) {
  Console c;
  c.mouse_on();
  Window w(framed("", 2, 10, 6, 30));
  H_CREATEWINDOW(w.value());
  H_ACTWINDOW(w.value());
  // While the left button is held: a right click, the wheel both ways, a key.
  c.script().press(4, 20).wait(0.5).move(5, 20).click(5, 20, xb::InputEvent::kRight).wheel(true, 5, 20)
      .wheel(false, 5, 20).key("Enter").release(5, 20);
  ASSERT_EQ(X_INKEY(0.0), 1002);
  EXPECT_TRUE(H_MOVEWINDOW(w.value(), Value()));
  // Only the move counts: one row down from row 4 to 5 takes the top from 2 to 3.
  EXPECT_EQ(w.top(), 3);
  // The four are the right press, the two wheel turns and Enter.
  EXPECT_EQ(c.tones(150), 4);  // the right release is masked out
}

TEST(Window, BackgroundWindowFillsTitlesAndRestores) {
  Console c;
  const xb::ScreenImage before = c.whole();
  const Value s = H_NEWSCREEN("", Value(), Value(), Value("VARMOLT"), Value(), make_record({Value("\xB0")}));
  H_CREATEWINDOW(s);
  // The title is centred over all 80 columns: it starts at (80 - 7) / 2 = 36, which is 16 cells
  // after column 20.
  EXPECT_EQ(c.bytes(0, 20, 40), std::string(16, ' ') + "VARMOLT" + std::string(17, ' '));
  EXPECT_EQ(c.at(1, 0), 0xB0);
  EXPECT_EQ(c.at(22, 79), 0xB0);
  EXPECT_EQ(c.bytes(23, 0, 3), "\xC4\xC4\xC4");  // a line above the help row
  H_DESTROYWINDOW(s);
  EXPECT_TRUE(c.whole() == before);
}

TEST(Window, BeginEndPairsNestAndRestoreTheCaller) {
  Console c;
  const Value caller = framed("", 0, 0, 20, 79);
  H_CREATEWINDOW(caller);
  H_ACTWINDOW(caller);
  const Value outer = framed("", 3, 3, 10, 40), inner = framed("", 5, 5, 8, 30);
  // Neither window was created by hand, and the caller is still active: H_BEGWINDOW does the
  // creating and activating and sets the current window aside, where a plain H_ACTWINDOW would end
  // the program.
  H_BEGWINDOW(outer);
  H_BEGWINDOW(inner);
  EXPECT_TRUE(Window(inner).same(active_window()));
  // Pairs must close innermost first; ending them in another order ends the program.
  H_ENDWINDOW(inner);
  EXPECT_TRUE(Window(outer).same(active_window()));
  H_ENDWINDOW(outer);
  EXPECT_TRUE(Window(caller).same(active_window()));
}

TEST(Window, TheWaitTextIsThePublicVariableOnceDeclared) {
  Console c;
  // Comes first, so that the assignment below changes the variable that deactivation reads its
  // wait text from.
  declare_public_texts();
  EXPECT_EQ(xb::rt().vars.get("H_MESF1ESC").str(), "Shift F1-ajutor, F1-lista de valori, Esc-abandon");
  xb::rt().vars.assign("H_MESWAIT", Value("Un moment"));
  const Value w = framed("", 2, 2, 10, 40);
  H_CREATEWINDOW(w);
  H_ACTWINDOW(w);
  H_DEACTWINDOW();
  EXPECT_NE(c.row_text(24).find("Un moment"), std::string::npos);
}

TEST(Window, EveryPublicRoutineIsRegistered) {
  Console c;
  const char* names[] = {
      "H_NEWWINDOW", "H_CREATEWINDOW", "H_ACTWINDOW", "H_RUNWINDOW", "H_DEACTWINDOW", "H_DESTROYWINDOW",
      "H_POPUPWINDOW", "H_BEGWINDOW", "H_ENDWINDOW", "H_EXECWINDOW", "H_MULTIWINDOW", "H_INMULTIWINDOWL",
      "H_MOVEWINDOW", "H_NEWSCREEN", "H_ROW", "H_COL", "H_SETPOS", "H_MAXROW", "H_MAXCOL", "H_SCREENROW",
      "H_SCREENCOL", "H_SCREENOUT", "H_SETCURSOR", "H_WTOP", "H_WBOTTOM", "H_WLEFT", "H_WRIGHT", "H_LOADCOLORS",
      "H_SETPALETTE", "H_PALETTENUMBER", "H_SETCOLOR", "H_BOXSD", "H_SCRISUNICODE", "H_PADR", "H_PADL", "H_PADC",
      "H_PADM", "H_MLPOS", "H_TYPE", "H_NEWKEY", "H_SETEXITKEY", "H_SETFUNCKEY", "H_SETGLOBALKEY", "H_ISEXITKEY",
      "H_ISFUNCKEY", "H_ISGLOBALKEY", "H_HLPEXITKEYS", "H_HLPFUNCKEYS", "H_FX", "H_SWICHGLOBALKEYS", "H_INKEY",
      "X_INKEY", "H_MLEFTDOWN", "H_WATCHKEY", "H_IDLE", "H_BUILD", "H_MSTART", "H_MPRESENT", "H_MEVENT", "H_MZONE",
      "H_MOVERW", "H_MSETACTIVE", "H_MMWIN", "H_MEXIT", "H_ROW24MZONES", "H_BLD24MZONES", "H_PMESSMZONE",
      "H_MESHLP", "H_MESWAR", "H_MESERR", "H_BEEPKEY", "H_BEEPWAR", "H_BEEPERR", "H_MESQRY", "H_GETPARAM",
      "H_SETBAT", "H_GETBAT", "H_MESBAT", "H_ERRBAT", "H_NEWMENUBAR", "H_NEWBCMD", "H_NEWPULLDOWN", "H_NEWBUTTON", "H_NEWPCMD",
      "H_NEWOPTIONS", "H_NEWMESSAGE", "H_HLPMENU", "H_MESSAGES", "H_PMESSAGES", "H_END", "H_ZOVASTARTED",
      "H_SCREENBUF", "H_NETUSE", "WAIT_FOR_LAN", "H_STRLINE"};
  // Expressions held as text find the routines by these names. Being an EXPECT, the check goes on
  // after a miss and reports each absent name.
  for (const char* name : names) EXPECT_NE(xb::rt().registry->find(name), nullptr) << name;
}

TEST(Window, StoredExpressionsDriveTheLifeCycle) {
  Console c;
  // The window is kept in a variable because each expression is compiled on its own and reaches it
  // by the name W.
  xb::rt().vars.declare_private("W", xb::eval_text("H_NEWWINDOW('', 3, 5, 9, 30, 'Din expresie')"));
  xb::eval_text("H_CREATEWINDOW(W)");
  xb::eval_text("H_ACTWINDOW(W)");
  // The title on row 4 and its line on row 5 leave client rows 6 to 8, so the highest is 2.
  EXPECT_EQ(xb::eval_text("H_MAXROW()").num(), 2);
  xb::eval_text("H_SETPOS(1, 2)");
  EXPECT_EQ(xb::eval_text("H_ROW() * 10 + H_COL()").num(), 12);
  // Without an argument H_ACTWINDOW changes nothing here and returns the active window, or nil
  // when there is none, as checked below.
  EXPECT_TRUE(xb::eval_text("H_ACTWINDOW() == W").logical());
  xb::eval_text("H_DEACTWINDOW(.T.)");
  xb::eval_text("H_DESTROYWINDOW(W)");
  EXPECT_TRUE(xb::eval_text("H_ACTWINDOW()").is_nil());
  EXPECT_EQ(c.at(3, 5), ' ');
}

}  // namespace
}  // namespace ui
