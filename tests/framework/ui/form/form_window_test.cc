// The form window: colours by status, blind fields, a form with nothing to
// edit, the mouse (close mark, Esc button, fields), the editing keys and
// the help index.
#include <gtest/gtest.h>

#include "framework/ui/form/form_support.h"
#include "framework/ui/mouse.h"
#include "framework/ui/palette.h"
#include "xbase/term/color.h"

namespace ui::form {
namespace {

using namespace testing;
using ui::testing::PaletteRow;

// A palette whose slots all differ, loaded from a colour table.
void load_palette(const ui::testing::ScratchDir& dir) {
  ui::testing::make_color_table(dir.file("COLORS"), {PaletteRow("NORMAL")});
  // Loads the table just written, so the slots can be told apart by their attributes alone.
  H_LOADCOLORS(dir.path, "COLORS");
}

xb::Attr slot_attr(int slot) { return *xb::color_item(slot_colors(ui_state().palette, slot), 0); }

TEST(FormWindow, StatusesShowTheirColoursAndBlindFieldsShowNothing) {
  Console c;
  ui::testing::ScratchDir dir;
  load_palette(dir);
  // One field for each status, and a blind one. The blind field is also valid, which shows that
  // blindness decides its colour before the status does.
  Form f({{"A", Value("aaaa"), "", kNotFilled, ""},
          {"B", Value("bbbb"), "", kValid, ""},
          {"C", Value("cccc"), "", kSkipped, ""},
          {"P", Value("SECRET"), "", kValid, "", true}});
  const Value w = f.window();
  // Creating the window is enough to paint the fields; nothing is read here.
  H_CREATEWINDOW(w);
  // Client origin (6, 11); fields at column 12 of it.
  EXPECT_EQ(c.bytes(6, 23, 4), "aaaa");
  EXPECT_EQ(c.attr(6, 23), slot_attr(kSelected));
  EXPECT_EQ(c.attr(7, 23), slot_attr(kUnselected));
  EXPECT_EQ(c.attr(8, 23), slot_attr(kLocked));
  EXPECT_EQ(c.bytes(9, 23, 6), "      ");
  EXPECT_EQ(c.attr(9, 23), slot_attr(kBlind));
  EXPECT_EQ(c.bytes(6, 12, 2), "A:");  // the say item
  H_DESTROYWINDOW(w);
  // Creating the window moved the GETs to screen positions, and destroying it takes the origin off
  // again, so the same form can be shown once more.
  EXPECT_EQ(f.gets[0]->row, 0);  // back to client coordinates
  EXPECT_EQ(f.gets[0]->col, 12);
}

TEST(FormWindow, ABlindFieldNeverShowsWhatIsTyped) {
  Console c;
  // "@!" turns the typed letters into capitals, which is why both spellings are looked for in the
  // dump.
  Form f({{"P", Value("          "), "@!", kNotFilled, "", true}});
  c.script().keys("secret");
  try {
    f.run();
  } catch (const xb::ScriptExhausted& e) {
    EXPECT_EQ(e.dump.find("SECRET"), std::string::npos) << e.dump;
    EXPECT_EQ(e.dump.find("secret"), std::string::npos) << e.dump;
  }
}

TEST(FormWindow, NothingToEditEndsAtOnceWithoutAnEscButton) {
  Console c;
  c.mouse_on();
  Form f({{"A", Value("aaaa"), "", kSkipped, ""}, {"B", Value("bbbb"), "", kSkipped, ""}});
  const Value w = f.window();
  // No key is scripted, so the form has to end by itself, and with true.
  EXPECT_TRUE(H_POPUPWINDOW(w).logical_or(false));
  // The window still has its 'x' flag; only the button's zone is left out of the bar.
  EXPECT_TRUE(Window(w).has('x'));
  bool esc_button = false, enter_button = false;
  for (std::size_t i = 1; i <= length(Window(w).zones()); ++i) {
    const MouseZone z(element(Window(w).zones(), i));
    esc_button = esc_button || z.id() == "x";
    enter_button = enter_button || z.id() == "S";
  }
  EXPECT_FALSE(esc_button);
  EXPECT_TRUE(enter_button);
}

TEST(FormWindow, AGetWithoutCargoTakesTheDefaults) {
  Console c;
  xb::rt().vars.declare_public("A", Value("abc"));
  auto bare = xb::make_get(0, 1, xb::var_block("A"), "A");
  auto shorter = xb::make_get(1, 1, xb::var_block("A"), "A");
  // A record of one element, to be filled up to seven with the given one kept.
  shorter->cargo = make_record({Value("Ajutor")});
  // The 42 is neither a say item nor a GET, and the form has to pass over it.
  const Value items(xb::make_array({Value(std::static_pointer_cast<xb::Object>(bare)), Value(42),
                                    Value(std::static_pointer_cast<xb::Object>(shorter))}));
  c.script().keys("X").key("Enter").key("Enter");
  EXPECT_TRUE(H_POPUPWINDOW(H_NEWGETWINDOW("", Value(5), Value(10), Value(9), Value(40), Value(""), Value(), items,
                                           Value()))
                  .logical_or(false));
  // Both GETs edit the same variable; the X typed in the first is still there after the second is
  // left unchanged.
  EXPECT_EQ(var("A").str(), "Xbc");
  for (const auto& g : {bare, shorter}) {
    const GetCargo cargo = GetCargo::of(*g);
    // The defaults are written into the GET's own cargo, so they can be read back after the form
    // has ended.
    EXPECT_EQ(length(cargo.value()), 7u);
    EXPECT_EQ(cargo.status(), kValid);
    EXPECT_FALSE(cargo.blind());
  }
  EXPECT_EQ(GetCargo::of(*shorter).help(), "Ajutor");
}

TEST(FormWindow, EveryFieldRefusingEntryAbandonsTheForm) {
  Console c;
  Form f({{"A", Value("aaaa"), "", kValid, ""}, {"B", Value("bbbb"), "", kValid, ""}});
  // With no field that lets the cursor in, the search for the next one has to give up and end the
  // form with false, without waiting for a key.
  for (auto& g : f.gets) g->pre_block = testing::compiled(".F.");
  EXPECT_FALSE(f.run().logical_or(true));
}

TEST(FormWindow, TheCloseMarkAndTheEscButtonActAsEsc) {
  // Window (5,10)-(16,60): close mark at (5, 57..59); the bottom bar on rows
  // 23-24.
  for (const char* where : {"close mark", "Esc button"}) {
    SCOPED_TRACE(where);
    Console c;
    c.mouse_on();
    Form f({{"A", Value("abc  "), "", kValid, ""}});
    const Value w = f.window();
    // Shown once and taken down so that the zones exist when the button's place is looked up
    // below; the pop-up then shows the same window at the same place.
    H_CREATEWINDOW(w);
    H_DESTROYWINDOW(w);
    int row = 5, col = 58;
    if (std::string(where) == "Esc button") {
      for (std::size_t i = 1; i <= length(Window(w).zones()); ++i) {
        const MouseZone z(element(Window(w).zones(), i));
        // The column after the left edge, to be inside the button.
        if (z.id() == "x") row = z.bottom(), col = z.left() + 1;
      }
    }
    c.script().keys("Q").click(row, col);
    EXPECT_FALSE(H_POPUPWINDOW(w).logical_or(true));
    // The Q already typed is dropped, as with the Esc key.
    EXPECT_EQ(var("A").str(), "abc  ");
    EXPECT_EQ(Window(w).last_key(), xb::key::kEsc);
  }
}

TEST(FormWindow, AClickOrARightPressChoosesAField) {
  Console c;
  c.mouse_on();
  Probe probe(c);
  int f1_runs = 0;
  Form f({{"A", Value("abc  "), "", kValid, ""}, {"B", Value("xyz  "), "", kValid, ""}});
  // Counts the help calls, to tell the two buttons apart: the left click only moves the cursor,
  // while the right press also runs the field's help.
  GetCargo::of(*f.gets[1]).set_f1_block(native([&](std::span<const Value>) {
    ++f1_runs;
    return Value();
  }));
  // B is shown at (7, 23..27): a click on its third character.
  c.script().click(7, 25).keys("Q").key(kF10).key("Up").click(7, 23, xb::InputEvent::kRight).key(kF10).key("Ctrl+W");
  EXPECT_TRUE(f.run().logical_or(false));
  // Column 25 is the third character from 23, so the Q replaces the "z".
  EXPECT_EQ(var("B").str(), "xyQ  ");
  ASSERT_EQ(probe.seen.size(), 2u);
  EXPECT_EQ(probe.field(0), "B");
  // Up had moved to A, so it is the right press that brought the cursor back to B.
  EXPECT_EQ(probe.field(1), "B");
  EXPECT_EQ(f1_runs, 1);
}

TEST(FormWindow, F1RunsTheFieldsHelpOrSignals) {
  Console c;
  int runs = 0, last_key = 0;
  Form f({{"A", Value("abc  "), "", kValid, ""}, {"N", Value::number(1, 0, 3), "999", kValid, ""}});
  // The window is made before the block so that the block can ask it for the last key.
  const Value w = f.window();
  GetCargo::of(*f.gets[0]).set_f1_block(native([&](std::span<const Value>) {
    ++runs;
    last_key = Window(w).last_key();
    return Value();
  }));
  // F1 on the number opens the calculator, which Esc leaves.
  c.script().key("F1").key("Down").key("F1").key("Esc").key("Ctrl+W");
  // Esc closes only the calculator; the form is still open for Ctrl+W to end it with true.
  EXPECT_TRUE(H_POPUPWINDOW(w).logical_or(false));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(last_key, xb::key::kF1);
  EXPECT_EQ(c.tones(150), 0);
  // Leaving the calculator with Esc does not touch the number.
  EXPECT_EQ(var("N").num(), 1);
  // A text field without a help block signals.
  Form g({{"B", Value("x"), "", kValid, ""}});
  c.script().key("F1").key("Ctrl+W");
  EXPECT_TRUE(g.run().logical_or(false));
  // The only tone of the whole test, since the count was still 0 after the first form.
  EXPECT_EQ(c.tones(150), 1);
}

TEST(FormWindow, DraggingTheFormTakesItsFieldsAlong) {
  Console c;
  c.mouse_on();
  Form f({{"A", Value("abc  "), "", kValid, ""}});
  int row_seen = -1, col_seen = -1;
  // The position is noted from inside the form, because the GETs are back in client coordinates
  // once it ends.
  H_SETGLOBALKEY(H_NEWKEY(Value(kF10), "", native([&](std::span<const Value>) {
                            row_seen = f.gets[0]->row;
                            col_seen = f.gets[0]->col;
                            return Value();
                          })));
  // The window (5,10)-(16,60), its field at (6, 23): pressed on the frame's
  // row below the title area, dragged one row down and two columns right.
  c.script().press(10, 40).wait(0.5).move(11, 42).release(11, 42).key(kF10).keys("Q").key("Enter");
  EXPECT_TRUE(f.run().logical_or(false));
  // Row 6 + 1 and column 23 + 2: the fields move by as much as the frame.
  EXPECT_EQ(row_seen, 7);
  EXPECT_EQ(col_seen, 25);
  // Typing still reaches the field at its new place.
  EXPECT_EQ(var("A").str(), "Qbc  ");
  EXPECT_EQ(f.gets[0]->row, 0);  // client coordinates again after the form
  EXPECT_EQ(f.gets[0]->col, 12);
}

TEST(FormWindow, CodePageLettersNeedTheXFunction) {
  for (const char* picture : {"@x", ""}) {
    SCOPED_TRACE(picture);
    Console c;
    Form f({{"A", Value("   "), picture, kValid, ""}});
    c.script().key(0xE9).keys("a").key("Enter");
    EXPECT_TRUE(f.run().logical_or(false));
    // Without the function the byte is refused and "a" takes the first place. The literal is split
    // because "a" would otherwise be read as part of the hex escape.
    EXPECT_EQ(var("A").str(), std::string(picture).empty() ? "a  " : "\xE9" "a ");
  }
}

TEST(FormWindow, CtrlUPutsTheValueBackAndInsToggles) {
  Console c;
  Form f({{"A", Value("abcde"), "", kValid, ""}});
  // Starts in overwrite mode, so that Ins has to turn inserting on.
  xb::rt().settings.insert = false;
  int shape_after_ins = -1;
  H_SETGLOBALKEY(H_NEWKEY(Value(kF10), "", native([&](std::span<const Value>) {
                            shape_after_ins = xb::screen().cursor();
                            return Value();
                          })));
  // XY overwrites to "XYcde", and Ctrl+U brings back "abcde" with the cursor at the start. After
  // Ins the Z is inserted, and the "e" is pushed out of the five places.
  c.script().keys("XY").key("Ctrl+U").key("Ins").key(kF10).keys("Z").key("Enter");
  EXPECT_TRUE(f.run().logical_or(false));
  EXPECT_EQ(shape_after_ins, xb::kCursorInsert);
  EXPECT_TRUE(xb::rt().settings.insert);
  EXPECT_EQ(var("A").str(), "Zabcd");
}

TEST(FormWindow, ShiftF1ShowsTheFormsHelpPages) {
  Console c;
  Form f({{"A", Value("abc  "), "", kValid, ""}, {"B", Value("xyz  "), "", kValid, ""}});
  // The script ends with the help index open, so the dump shows its list of pages.
  c.script().key("Shift+F1");
  std::string index;
  try {
    f.run();
  } catch (const xb::ScriptExhausted& e) {
    index = e.dump;
  }
  for (const char* page : {"Taste de iesire", "Taste de navigare intre cimpuri", "Taste de editare a unui cimp"}) {
    EXPECT_NE(index.find(page), std::string::npos) << page << "\n" << index;
  }
  Console c2;
  Form one({{"A", Value("abc  "), "", kValid, ""}});
  // With a single field the navigation page drops out of the index, so the second entry is the
  // page on editing.
  c2.script().key("Shift+F1").key("Down").key("Enter");
  std::string page;
  try {
    one.run();
  } catch (const xb::ScriptExhausted& e) {
    page = e.dump;
  }
  EXPECT_EQ(page.find("Cimpul precedent"), std::string::npos);  // one field: no navigation page
  EXPECT_NE(page.find("Ctrl U    - Restaureaza valoarea initiala"), std::string::npos) << page;
}

}  // namespace
}  // namespace ui::form
