/*
 * Drives menu bars and their pull-downs through a scripted console and checks cells, attributes,
 * the block log and the returned value. A bar is built from command records and, in the popup
 * tests, a state record holding the command number and option number. Keys, clicks and timed
 * probes are queued before H_POPUPWINDOW, which blocks until the bar ends. Results are then read
 * from the log and from the same state record, which the bar updates in place. The popup tests
 * open a caller window first, so a comparison with an earlier screen image shows whether
 * everything was put back.
 */
#include "framework/ui/menu_bar.h"

#include <gtest/gtest.h>

#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/palette.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/state.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "xbase/term/color.h"

namespace ui {
namespace {

using testing::Console;

// An action that notes `name` in the log and gives `result`.
Value noting(const std::string& name, std::vector<std::string>* log, Value result = Value()) {
  // The block keeps the raw `log` pointer but its own copies of `name` and `result`, so the vector
  // must outlive every command record that holds the block. The tests declare the log before the
  // commands for this reason.
  return native([name, log, result](std::span<const Value>) {
    log->push_back(name);
    return result;
  });
}

Value three_commands() {
  return make_record({H_NEWBCMD(Value(" Fisiere ")), H_NEWBCMD(Value(" Operatii ")), H_NEWBCMD(Value(" Iesire "))});
}

// The caller every bar runs from, so the screen comes back whole.
Value active_caller() {
  const Value w =
      H_NEWWINDOW("", Value(0), Value(0), Value(23), Value(79), Value(""), Value(), Value(), Value(), Value());
  // An empty frame block leaves the caller without a frame. It covers rows 0 to 23, so row 24
  // stays outside it.
  Window(w).put(Window::kFrameBlock, Value());
  H_CREATEWINDOW(w);
  H_ACTWINDOW(w);
  return w;
}

// The labels take 9 + 10 + 8 columns, two separators and two borders make 31, and (80 - 31) / 2
// rounds down to left edge 24, hence right edge 54. The first label starts at 25, so the
// separators fall on 25 + 9 = 34 and 35 + 10 = 45, each with a junction in the frame above and
// below.
TEST(MenuBar, CentredGeometryWithSeparatorsAndJunctions) {
  Console c;
  Window bar(H_NEWMENUBAR("", Value(), Value(), Value(), Value(), Value(), Value(), three_commands(), Value()));
  H_CREATEWINDOW(bar.value());
  EXPECT_EQ(bar.top(), 1);
  EXPECT_EQ(bar.bottom(), 3);
  EXPECT_EQ(bar.left(), 24);
  EXPECT_EQ(bar.right(), 54);
  EXPECT_EQ(c.at(1, 24), 0xDA);
  EXPECT_EQ(c.at(3, 54), 0xD9);
  EXPECT_EQ(c.bytes(2, 25, 9), " Fisiere ");
  EXPECT_EQ(c.bytes(2, 35, 10), " Operatii ");
  EXPECT_EQ(c.bytes(2, 46, 8), " Iesire ");
  for (int col : {34, 45}) {
    EXPECT_EQ(c.at(2, col), 0xB3);
    EXPECT_EQ(c.at(1, col), 0xC2);
    EXPECT_EQ(c.at(3, col), 0xC1);
  }
}

TEST(MenuBar, GivenEdgesAndTheLastCommandPaddedToTheBorder) {
  testing::ScratchDir dir;
  Console c;
  testing::make_color_table(dir.file("CUL"), {{"BACKGROUND"}});
  H_LOADCOLORS(dir.path, "CUL");
  // Only the left and right edges are given, and the top still comes out as row 1. State 3 selects
  // the last command, whose label ends at column 29. Its highlight and its mouse zone both run on
  // to column 78, just inside the border, while the other commands keep the width of their labels.
  Window bar(H_NEWMENUBAR("", Value(), Value(0), Value(), Value(79), Value(), Value(), three_commands(),
                          make_record({Value(3)})));
  H_CREATEWINDOW(bar.value());
  EXPECT_EQ(c.bytes(2, 1, 9), " Fisiere ");
  EXPECT_EQ(c.bytes(2, 11, 10), " Operatii ");
  EXPECT_EQ(c.bytes(2, 22, 8), " Iesire ");
  const xb::Attr selected = *xb::parse_color("N/W");
  EXPECT_EQ(c.attr(2, 22), selected);
  EXPECT_EQ(c.attr(2, 78), selected);
  EXPECT_EQ(c.at(2, 79), 0xB3);
  EXPECT_NE(c.attr(2, 20), selected);
  const auto zones = bar.zones();
  EXPECT_EQ(MouseZone(element(zones, 3)).right(), 78);
  EXPECT_EQ(MouseZone(element(zones, 1)).top(), 1);
  EXPECT_EQ(MouseZone(element(zones, 1)).bottom(), 3);
}

// With the top at row 2 the title takes row 3, its underline row 4, the commands row 5 and the
// lower border row 6. Code that looks for commands at top + 1 would be wrong for a bar with a
// title.
TEST(MenuBar, ATitledBarIsFiveRowsTall) {
  Console c;
  Window bar(H_NEWMENUBAR("", Value(2), Value(), Value(), Value(), Value("Meniu"), Value(), three_commands(), Value()));
  H_CREATEWINDOW(bar.value());
  H_ACTWINDOW(bar.value());
  EXPECT_EQ(bar.bottom(), 6);
  EXPECT_EQ(c.bytes(5, 25, 9), " Fisiere ");
  EXPECT_EQ(c.at(4, 34), 0xC2);  // the top junction sits on the title's underline
  EXPECT_EQ(c.at(4, 24), 0xC3);
  EXPECT_EQ(c.at(6, 34), 0xC1);
}

// Both commands carry a record of options, and here a pull-down is open without Enter: the first
// is already the active window at 0.5 s, and moving the bar replaces it with the second by 1.5 s.
TEST(MenuBar, DropOnMoveOpensPullDownsAndEnterRunsTheOption) {
  Console c;
  std::vector<std::string> log;
  const Value first = make_record({H_NEWPCMD(Value("Unu"), noting("1.1", &log)), H_NEWPCMD(Value("Doi"), noting("1.2", &log))});
  const Value second = make_record({H_NEWPCMD(Value("Trei"), noting("2.1", &log)), H_NEWPCMD(Value("Patru"), noting("2.2", &log))});
  const Value commands = make_record({H_NEWBCMD(Value(" Unu "), first), H_NEWBCMD(Value(" Doi "), second)});
  const Value state = make_record({Value(1), Value(1)});
  const Value bar = H_NEWMENUBAR("", Value(), Value(), Value(), Value(), Value(), Value(), commands, state);
  active_caller();
  const xb::ScreenImage before = c.whole();
  std::vector<std::string> open;
  // Runs from the clock while H_POPUPWINDOW is blocked, so it sees the window active at that
  // moment. A pull-down whose first option is "Unu" is noted as "pUnu", kind letter first.
  auto note_open = [&] {
    const Window w(active_window());
    open.push_back(std::string(1, w.kind()) + PCmd(element(w.items(), 1)).text());
  };
  c.clock->at(0.5, note_open);
  c.clock->at(1.5, note_open);
  // Right moves to command 2, Down to its option 2, and Enter runs "2.2". That block returns an
  // empty value, which leaves the menu running, so Esc is still needed; one Esc here ends the
  // pull-down and the bar together.
  c.script().at(1).key("Right").at(2).key("Down").key("Enter").key("Esc");
  EXPECT_FALSE(H_POPUPWINDOW(bar).logical_or(true));
  EXPECT_EQ(open, (std::vector<std::string>{"pUnu", "pTrei"}));
  EXPECT_EQ(log, (std::vector<std::string>{"2.2"}));
  EXPECT_EQ(element(state, 1).num(), 2);
  EXPECT_EQ(element(state, 2).num(), 2);
  EXPECT_TRUE(c.whole() == before);
}

TEST(MenuBar, AClickOnAnOptionOfADroppedPullDownRunsItAsEnterDoes) {
  Console c;
  c.mouse_on();
  std::vector<std::string> log;
  const Value first = make_record({H_NEWPCMD(Value("Unu"), noting("1.1", &log)), H_NEWPCMD(Value("Doi"), noting("1.2", &log))});
  const Value commands = make_record({H_NEWBCMD(Value(" Unu "), first), H_NEWBCMD(Value(" Doi "), first)});
  const Value state = make_record({Value(1), Value(1)});
  active_caller();
  // The first pull-down drops at once under " Unu " (column 34): its
  // commands on rows 6 and 7.
  c.script().wait(0.5).click(7, 36).wait(0.5).key("Esc");
  EXPECT_FALSE(H_POPUPWINDOW(H_NEWMENUBAR("", Value(), Value(), Value(), Value(), Value(), Value(), commands, state))
                   .logical_or(true));
  EXPECT_EQ(log, (std::vector<std::string>{"1.2"}));
  // The 150 tone is the one sounded for a key that means nothing, so a count of zero shows that
  // the click and the Esc were both accepted.
  EXPECT_EQ(c.tones(150), 0);
}

TEST(MenuBar, HomeAndEndInADroppedPullDownGoToItsFirstAndLastCommand) {
  struct Case {
    std::vector<const char*> keys;
    int option;
  };
  // Traced for the second case: from option 1, two Downs reach 3 and Home returns to 1. In the
  // last case End gives 3, Up 2, Home 1 and End 3 again.
  const Case cases[] = {{{"End"}, 3}, {{"Down", "Down", "Home"}, 1}, {{"End", "Up", "Home", "End"}, 3}};
  for (const Case& k : cases) {
    Console c;
    const Value options = make_record({H_NEWPCMD(Value("Unu")), H_NEWPCMD(Value("Doi")), H_NEWPCMD(Value("Trei"))});
    const Value commands = make_record({H_NEWBCMD(Value(" Lista "), options), H_NEWBCMD(Value(" Alta "), options)});
    const Value state = make_record({Value(1), Value(1)});
    const Value bar = H_NEWMENUBAR("", Value(), Value(), Value(), Value(), Value(), Value(), commands, state);
    // Enter as an exit key ends the menu with true instead of running an option, so the state
    // record still tells where the highlight stood.
    H_SETEXITKEY(bar, H_NEWKEY(Value(xb::key::kEnter), "", returning(Value(true))));
    active_caller();
    for (const char* key : k.keys) c.script().key(key);
    c.script().key("Enter");
    EXPECT_TRUE(H_POPUPWINDOW(bar).logical_or(false));
    // The bar must stay on command 1. Had End moved the bar rather than the pull-down's highlight,
    // this would be 2.
    EXPECT_EQ(element(state, 1).num(), 1);
    EXPECT_EQ(element(state, 2).num(), k.option) << k.keys.size();
    EXPECT_EQ(c.tones(150), 0);
  }
}

TEST(MenuBar, OnDemandBarsRunBlocksOpenOnEnterAndRunOnHighlightBlocks) {
  Console c;
  std::vector<std::string> log;
  const Value options = make_record({H_NEWPCMD(Value("Optiune"), noting("optiune", &log))});
  // A command's second argument is either a record of options or a block to run, and its fourth is
  // the block run when the command is highlighted. This bar mixes both kinds, and its pull-down
  // waits for Enter instead of dropping at once.
  const Value commands =
      make_record({H_NEWBCMD(Value(" Lista "), options, Value(), noting("lumina lista", &log)),
                   H_NEWBCMD(Value(" Calcul "), noting("calcul", &log, Value(true)), Value(), noting("lumina calcul", &log)),
                   H_NEWBCMD(Value(" Iesire "), noting("iesire", &log, Value(false)))});
  const Value state = make_record({Value(1), Value(1)});
  active_caller();
  // Rest on the first command (its block runs after 1/3 s), open its
  // pull-down and run the option, back with Esc, then run Calcul (true:
  // the bar stays) and Iesire (false: the bar ends).
  c.script().at(1).key("Enter").key("Enter").key("Esc").key("Right").key("Enter").key("End").key("Enter");
  EXPECT_FALSE(H_POPUPWINDOW(H_NEWMENUBAR("", Value(), Value(), Value(), Value(), Value(), Value(), commands, state))
                   .logical_or(true));
  // "lumina calcul" precedes "calcul" although Enter follows Right without a pause, so a pending
  // highlight block runs before the command's own. "lumina lista" occurs once: coming back from
  // the pull-down with Esc does not run it again. Iesire has no highlight block and logs only its
  // action.
  EXPECT_EQ(log, (std::vector<std::string>{"lumina lista", "optiune", "lumina calcul", "calcul", "iesire"}));
  EXPECT_EQ(element(state, 1).num(), 3);
}

// With Enter an exit key of the bar (and so of its pull-downs), Enter typed
// before the highlighted command's block ran still opens the pull-down that
// block builds; Enter on an option then ends both, and the state tells the
// option, which run_chosen_command runs.
TEST(MenuBar, AnEnterExitKeyOpensThePullDownTheHighlightBlockBuilds) {
  Console c;
  std::vector<std::string> log;
  const Value alta = H_NEWBCMD(Value(" Alta "), make_record({H_NEWPCMD(Value("Veche"), noting("veche", &log))}));
  // The highlight block is stored inside the command's own array. Holding that array by a shared
  // pointer would make a cycle that never frees it, so the block keeps a weak one and locks it on
  // use.
  std::weak_ptr<xb::Array> weak = alta.array();
  // `items` counts from 0: items[3] is the highlight block and items[1] the options or action.
  // Replacing items[1] from within the block swaps "Veche" for "Unu" and "Doi" before the
  // pull-down opens.
  alta.arr().items[3] = native([weak, &log](std::span<const Value>) {
    log.push_back("lumina alta");
    if (auto cmd = weak.lock()) {
      cmd->items[1] = make_record({H_NEWPCMD(Value("Unu"), noting("unu", &log, Value(true))),
                                   H_NEWPCMD(Value("Doi"), noting("doi", &log, Value(true)))});
    }
    return Value();
  });
  const Value commands = make_record({H_NEWBCMD(Value(" Lista "), noting("lista", &log, Value(true))), alta});
  const Value state = make_record({Value(1), Value(1)});
  const Value bar = H_NEWMENUBAR("", Value(), Value(), Value(), Value(), Value(), Value(), commands, state);
  H_SETEXITKEY(bar, H_NEWKEY(Value(xb::key::kEnter), "Enter      - Acceptare", returning(Value(true))));
  active_caller();
  // Right highlights " Alta ", the first Enter opens the new pull-down instead of ending the bar,
  // Down goes to "Doi", and the second Enter is the exit key that ends both with true. The keys
  // come without pauses, so the highlight block has not had its rest time when Enter is typed.
  c.script().key("Right").key("Enter").key("Down").key("Enter");
  EXPECT_TRUE(H_POPUPWINDOW(bar).logical_or(false));
  EXPECT_EQ(log, (std::vector<std::string>{"lumina alta"}));
  EXPECT_EQ(element(state, 1).num(), 2);
  EXPECT_EQ(element(state, 2).num(), 2);
  // The menu itself ran no option, as the log shows. run_chosen_command finds "Doi" through the
  // state (2, 2), runs it and passes on its true.
  EXPECT_TRUE(run_chosen_command(Window(bar)).logical_or(false));
  EXPECT_EQ(log, (std::vector<std::string>{"lumina alta", "doi"}));
}

TEST(MenuBar, EscEndsTheBarAndTheScreenComesBack) {
  Console c;
  c.mouse_on();
  active_caller();
  const xb::ScreenImage before = c.whole();
  c.script().key("Right").key("Esc");
  const Value state = make_record({Value(1), Value(1)});
  EXPECT_FALSE(H_POPUPWINDOW(H_NEWMENUBAR("", Value(), Value(), Value(), Value(), Value(), Value(), three_commands(), state))
                   .logical_or(true));
  // The state follows the highlight even when the bar is left with Esc: Right moved it from 1 to
  // 2, and the false result does not undo that.
  EXPECT_EQ(element(state, 1).num(), 2);
  EXPECT_TRUE(c.whole() == before);
}

// The first click runs "unu", whose true keeps the bar open; the second runs "doi", whose false
// ends it. The second click lands on row 1, the frame, because a command's zone covers all three
// rows of the bar. The mouse move between them runs nothing.
TEST(MenuBar, ClicksHighlightAndRunCommands) {
  Console c;
  c.mouse_on();
  std::vector<std::string> log;
  const Value commands = make_record({H_NEWBCMD(Value(" Unu "), noting("unu", &log, Value(true))),
                                      H_NEWBCMD(Value(" Doi "), noting("doi", &log, Value(false)))});
  const Value state = make_record({Value(1), Value(1)});
  Window bar(H_NEWMENUBAR("", Value(), Value(), Value(), Value(), Value(), Value(), commands, state));
  active_caller();
  // " Unu " at 34, " Doi " at 40 on row 2.
  c.script().click(2, 36).wait(1).move(3, 42).wait(1).click(1, 42);
  EXPECT_FALSE(H_POPUPWINDOW(bar.value()).logical_or(true));
  EXPECT_EQ(log, (std::vector<std::string>{"unu", "doi"}));
}

// A click on a command drops its pull-down, whether the pull-down is there
// from the start or is built by the command's highlight block (as the
// group operations are, for the highlighted group).
TEST(MenuBar, AClickDropsThePullDownEvenWhenTheHighlightBlockBuildsIt) {
  struct Case {
    int col;  // " Lista " at 26, " Operatii " at 34, " Iesire " at 45 on row 2
    std::vector<std::string> log;
  };
  const Case cases[] = {{28, {"lumina lista", "optiune lista", "iesire"}},
                        {37, {"lumina operatii", "optiune operatii", "iesire"}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.col);
    Console c;
    c.mouse_on();
    std::vector<std::string> log;
    const Value lista = make_record({H_NEWPCMD(Value("Optiune"), noting("optiune lista", &log, Value(true)))});
    // The action starts as plain true, not a record of options, so a pull-down can open only if
    // the highlight block has replaced it by the time the click is handled.
    const Value operatii = H_NEWBCMD(Value(" Operatii "), Value(true));
    std::weak_ptr<xb::Array> weak = operatii.array();
    operatii.arr().items[3] = native([weak, &log](std::span<const Value>) {
      log.push_back("lumina operatii");
      if (auto cmd = weak.lock()) {
        cmd->items[1] = make_record({H_NEWPCMD(Value("Optiune"), noting("optiune operatii", &log, Value(true)))});
      }
      return Value();
    });
    const Value commands = make_record({H_NEWBCMD(Value(" Lista "), lista, Value(), noting("lumina lista", &log)),
                                        operatii, H_NEWBCMD(Value(" Iesire "), noting("iesire", &log, Value(false)))});
    // The highlight starts on " Iesire ", so the click must move it before anything can drop.
    const Value state = make_record({Value(3), Value(1)});
    active_caller();
    // Enter runs the option, whose true leaves the pull-down open, Esc closes it, and the click at
    // column 47 runs " Iesire ", whose false ends the bar.
    c.script().click(2, k.col).wait(1).key("Enter").key("Esc").click(2, 47);
    EXPECT_FALSE(H_POPUPWINDOW(H_NEWMENUBAR("", Value(), Value(), Value(), Value(), Value(), Value(), commands, state))
                     .logical_or(true));
    EXPECT_EQ(log, k.log);
  }
}

}  // namespace
}  // namespace ui
