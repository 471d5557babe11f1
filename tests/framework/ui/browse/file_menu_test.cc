// The browse run with a menu bar (H_FILEMENU) on the headless screen: the
// hand-over of keys between the two, Enter on a browse line running the
// bar's highlighted command on that record, Left/Right moving the bar while
// the browse has the cursor, the ways out, and the function keys of the
// browse reached from either window. Keys come apart (a key typed during a
// repaint is the repaint's; see the interruptible-repaint tests).
#include "framework/ui/browse/file_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "browse_support.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/keys.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/drivers.h"
#include "framework/ui/state.h"
#include "framework/ui/window.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"

namespace ui::browse {
namespace {

using xb::Value;

struct FileMenu {
  ui::testing::Console c;
  xb::testing::TempDir dir;
  std::vector<std::string> ran;  // "<command> <CODE>"
  Value browse, bar;

  explicit FileMenu(const Value& title = Value("CODURI")) {
    testing::codes_table(dir);
    testing::load_colours(dir);
    const Value code = xb::eval_text("H_NEWFCOLUMN('Cod ', {|| CODE}, '', '', {|v, t| H_FDOT(v, t)}, '', 1)");
    const Value name = xb::eval_text("H_NEWFCOLUMN('NAME                ', {|| NAME}, , , {|v, t| H_FNAME(v, t)})");
    browse = H_NEWFILEWINDOW("", Value(6), Value(), Value(), Value(), title, Value(),
                             make_record({code, name}), Value());
    bar =
        H_NEWMENUBAR("", Value(1), Value(), Value(), Value(), Value(), Value(),
                     make_record({H_NEWBCMD(Value(" Unu "), command("Unu")), H_NEWBCMD(Value(" Doi "), command("Doi")),
                                  H_NEWBCMD(Value(" Gata "), native([](auto) { return Value(false); }))}),
                     Value());
  }
  Value command(const std::string& name) {
    return native([this, name](std::span<const Value>) {
      ran.push_back(name + " " + xb::eval_text("CODE").str());
      return Value(true);
    });
  }
  Value run() { return H_FILEMENU(browse, bar, Value()); }
};

TEST(FileMenu, EnterOnALineRunsTheHighlightedCommandOnIt) {
  FileMenu f;
  f.c.script()
      .wait(0.1)
      .key("Down")
      .wait(0.1)
      .key("Down")
      .wait(0.1)
      .key("Enter")
      .wait(0.1)
      .key("Right")
      .wait(0.1)
      .key("Down")
      .wait(0.1)
      .key("Enter")
      .wait(0.1)
      .key("Esc");
  EXPECT_FALSE(f.run().logical_or(true));
  EXPECT_EQ(f.ran, (std::vector<std::string>{"Unu 1003", "Doi 1004"}));
  EXPECT_EQ(f.c.tones(150), 0);
}

// The frame drawn again as the browse takes and gives back the keys keeps
// the column junctions on the top border and the ends of the separators.
TEST(FileMenu, TheFrameKeepsTheColumnJunctions) {
  for (const Value& title : {Value("CODURI"), Value()}) {
    FileMenu f(title);
    std::vector<std::string> seen;
    H_SETFUNCKEY(f.browse, H_NEWKEY(Value(xb::key::f_key(10)), "F10        - Meniu", native([&](std::span<const Value>) {
                                      const Window w(f.browse);
                                      const int separator = w.top() + (title.is_nil() ? 2 : 4);
                                      seen = {f.c.bytes(w.top(), w.left(), 7),
                                              f.c.bytes(separator, w.left(), 1) + f.c.bytes(separator, w.right(), 1)};
                                      return Value();
                                    })));
    f.c.script().wait(0.1).key("Down").wait(0.1).key("F10").wait(0.1).key("Esc");
    f.run();
    // "Cod " is 4 wide: the second column's junction at 5.
    const std::string border = title.is_nil() ? "\xDA\xC4\xC4\xC4\xC4\xC2\xC4" : "\xDA\xC4\xC4\xC4\xC4\xC4\xC4";
    EXPECT_EQ(seen, (std::vector<std::string>{border, "\xC3\xB4"})) << title.str_or();
  }
}

TEST(FileMenu, TypedFilterThenTheBarMovesFromTheBrowse) {
  FileMenu f;
  // Left from the first command wraps to the last, whose action ends.
  f.c.script().wait(0.1).keys("2").wait(0.1).key("Down").wait(0.1).key("Left").wait(0.1).key("Enter");
  EXPECT_FALSE(f.run().logical_or(true));
  EXPECT_TRUE(f.ran.empty());
  // The state survives: the same windows again start on "2002" and " Gata ".
  f.c.script().wait(0.1).key("Left").wait(0.1).key("Left").wait(0.1).key("Enter").wait(0.1).key(
      "Esc");  // Gata, Doi, Unu
  f.run();
  EXPECT_EQ(f.ran, (std::vector<std::string>{"Unu 2002"}));
}

TEST(FileMenu, EscInTheBrowseEndsAndFunctionKeysSeeTheCurrentRecord) {
  FileMenu f;
  std::string seen;
  H_SETFUNCKEY(f.browse,
               H_NEWKEY(Value(xb::key::f_key(10)), "F10        - Meniu", native([&seen](std::span<const Value>) {
                          seen += xb::eval_text("CODE").str() + ";";
                          return Value();
                        })));
  f.c.script().wait(0.1).key("PgDn").wait(0.1).key("F10").wait(0.1).key("Down").wait(0.1).key("F10").wait(0.1).key(
      "Esc");
  EXPECT_FALSE(f.run().logical_or(true));
  EXPECT_EQ(seen, "1009;1010;");             // the last line (9 lines) after PgDn, then one down
  EXPECT_FALSE(active_window().is_array());  // the caller's state: no window active
}

// Right hands the keys to the bar, which takes the next command (Enter
// there would run it); Esc there ends the window, no command run. A press on the browse's title
// (which has "*" under the bar) does not move it.
TEST(FileMenu, EscOnTheBarEndsAndTheBrowseIsNotDragged) {
  FileMenu f;
  f.c.mouse_on();
  const int top = Window(f.browse).top();
  f.c.script().wait(0.1).press(top, 40).wait(0.1).move(top + 3, 30).wait(0.1).release(top + 3, 30);
  f.c.script().wait(0.1).key("Right").wait(0.1).key("Esc");
  EXPECT_FALSE(f.run().logical_or(true));
  EXPECT_TRUE(f.ran.empty());
  EXPECT_EQ(Window(f.browse).top(), top);
  EXPECT_FALSE(active_window().is_array());
}

TEST(FileMenu, TheBarsHelpRowNamesTheFilterHelp) {
  FileMenu f;
  std::string help;
  H_SETGLOBALKEY(H_NEWKEY(Value(xb::key::f_key(9)), "", native([&](std::span<const Value>) {
                            help = f.c.row_text(24);
                            return Value();
                          })));
  f.c.script().wait(0.1).key(xb::key::f_key(9)).wait(0.1).key("Esc");
  f.run();
  EXPECT_NE(help.find("Shift F1-ajutor, F1-ajutor filtru, ENTER-acceptare, ESC-revenire"), std::string::npos) << help;
}


// Shift F1: the browse alone and the pair each have their index and each
// remembers its own page; under the bar the index holds the bar's pages
// and the browse's, from either window.
TEST(FileMenu, TheHelpIndexOfTheBrowseAloneAndUnderTheBar) {
  FileMenu f;
  std::vector<std::string> entries;
  std::string page;
  auto index_entries = [&] {
    const Window p(active_window());
    for (std::size_t i = 1; i <= length(p.items()); ++i) entries.push_back(PCmd(element(p.items(), i)).text());
  };
  f.c.clock->at(0.5, index_entries);
  f.c.clock->at(1.5, [&] { page = Window(active_window()).title(); });
  f.c.script().key("Shift+F1").at(1).key("Down").key("Enter").at(2).key("Esc").key("Esc");
  H_POPUPWINDOW(f.browse);
  EXPECT_EQ(entries, (std::vector<std::string>{"Taste de iesire", "Taste de navigare si selectare in fisier",
                                               "Taste functionale"}));
  EXPECT_EQ(page, "Taste de navigare si selectare in fisier");
  EXPECT_EQ(ui_state().help_pages["fscroll"], 2);

  entries.clear();
  f.c.clock->at(3.5, index_entries);
  f.c.clock->at(4.5, [&] { page = Window(active_window()).title(); });
  f.c.script().at(3).key("Shift+F1").at(4).key("Down").key("Down").key("Enter").at(5).key("Esc").key("Esc");
  f.run();
  EXPECT_EQ(entries, (std::vector<std::string>{"Taste de iesire", "Taste de navigare si selectare in meniu",
                                               "Taste de navigare si selectare in fisier", "Taste functionale"}));
  EXPECT_EQ(page, "Taste de navigare si selectare in fisier");
  EXPECT_EQ(ui_state().help_pages["filemenu"], 3);
  EXPECT_EQ(ui_state().help_pages["fscroll"], 2);
}

// A bar command that raises leaves no window of the pair on the screen, and
// the browse runs again afterwards.
TEST(FileMenu, AnErrorInACommandTakesEveryWindowOff) {
  FileMenu f;
  const Value background = H_NEWWINDOW("", Value(0), Value(0), Value(24), Value(79), Value(), Value(), Value(), Value(),
                                       Value());
  const Value failing = H_NEWMENUBAR("", Value(1), Value(), Value(), Value(), Value(), Value(),
                                     make_record({H_NEWBCMD(Value(" Rau "), native([](std::span<const Value>) -> Value {
                                       throw std::runtime_error("command failed");
                                     }))}),
                                     Value());
  const xb::ScreenImage before = f.c.whole();
  f.c.script().wait(0.1).key("Enter");
  EXPECT_THROW(H_FILEMENU(f.browse, failing, background), std::runtime_error);
  for (const Value& w : {f.browse, failing, background}) EXPECT_EQ(Window(w).life(), kNew);
  EXPECT_FALSE(active_window().is_array());
  EXPECT_TRUE(f.c.whole() == before);

  f.c.script().wait(0.1).key("Enter").wait(0.1).key("Esc");
  f.run();
  EXPECT_EQ(f.ran, (std::vector<std::string>{"Unu 1001"}));
}


// The codes the browse shows on the screen, top first.
std::vector<std::string> shown_codes(const ui::testing::Console& c, const Value& browse) {
  std::vector<std::string> out;
  const Window w(browse);
  for (int r = w.top() + 1; r < w.bottom(); ++r) {
    const std::string code = c.row_text(r).substr(static_cast<std::size_t>(w.left() + 1), 4);
    if (code.find_first_not_of("0123456789") == std::string::npos) out.push_back(code);
  }
  return out;
}

// An option of a bar pull-down deletes the first three records (deleted
// records hidden) and repositions the browse in one of the ways the
// program's operations do: marked for its next repaint, settled record by
// record as it deletes, or rebuilt at once. Back on the bar, once no key
// comes, the browse shows the table as it now is, and the table stands on
// the browse's new current record (a global key sees it), though the
// browse has not run since.
TEST(FileMenu, AnIdleBarShowsWhatAPullDownOptionDeleted) {
  using Remove = std::function<void(const Value& browse, xb::table::WorkArea& t)>;
  const auto remove = [](xb::table::WorkArea& t, std::uint32_t recno) {
    t.go_to(recno);
    t.remove();
    t.commit();
  };
  const struct {
    const char* name;
    Remove run;
  } cases[] = {
      {"marked", [&](const Value& b, xb::table::WorkArea& t) {
         for (std::uint32_t r : {1u, 2u, 3u}) remove(t, r);
         HF_REFRPOS(b, 4);
       }},
      {"settled", [&](const Value& b, xb::table::WorkArea& t) {
         std::uint32_t r = settle_browse(b);
         for (int n = 0; n < 3 && r != 0; ++n, r = settle_browse(b)) remove(t, r);
       }},
      {"at once", [&](const Value& b, xb::table::WorkArea& t) {
         for (std::uint32_t r : {1u, 2u, 3u}) remove(t, r);
         HF_REFRPOS(b, 4, true);
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    FileMenu f;
    xb::rt().settings.deleted = true;
    const Value b = f.browse;
    const Remove& run = k.run;
    f.bar = H_NEWMENUBAR("", Value(1), Value(), Value(), Value(), Value(), Value(),
                         make_record({H_NEWBCMD(Value(" Stergere "),
                                                make_record({H_NEWPCMD(Value("Primele trei"), native([&](auto) {
                                                  run(b, browse_area(b));
                                                  return Value(true);
                                                }))}))}),
                         Value());
    std::vector<std::string> codes;
    std::string current;
    H_SETGLOBALKEY(H_NEWKEY(Value(xb::key::f_key(9)), "", native([&](std::span<const Value>) {
                              codes = shown_codes(f.c, b);
                              current = xb::eval_text("CODE").str();
                              return Value();
                            })));
    // Enter drops the pull-down, Enter runs the option, Esc closes the
    // pull-down; the bar waits half a second before F9.
    f.c.script().wait(0.1).key("Enter").wait(0.1).key("Enter").wait(0.1).key("Esc").wait(0.5).key(
        xb::key::f_key(9)).wait(0.1).key("Esc");
    f.run();
    EXPECT_EQ(codes, (std::vector<std::string>{"1004", "1005", "1006", "1007", "1008", "1009", "1010", "1011",
                                               "1012"}));
    EXPECT_EQ(current, "1004");
    xb::rt().settings.deleted = false;
  }
}

// A bar command that rebuilds the browse at once while the browse does not
// run (the table on 2005); the browse's function key pressed next on the
// bar, before the bar is idle, is handed to the browse, which runs it
// there: its run takes up the rebuilt record without rebuilding again (a
// rebuild whose polls would take that key and refuse it).
TEST(FileMenu, AFunctionKeyAfterARepositioningAtOnceFromTheBar) {
  FileMenu f;
  const Value b = f.browse;
  f.bar = H_NEWMENUBAR("", Value(1), Value(), Value(), Value(), Value(), Value(),
                       make_record({H_NEWBCMD(Value(" La 2005 "), native([b](auto) {
                         HF_REFRPOS(b, 20, true);  // 2005
                         return Value(true);
                       }))}),
                       Value());
  std::string seen;
  H_SETFUNCKEY(f.browse, H_NEWKEY(Value(xb::key::f_key(8)), "", native([&seen](std::span<const Value>) {
                                    seen += xb::eval_text("CODE").str() + ";";
                                    return Value();
                                  })));
  f.c.script().wait(0.1).key("Enter").wait(0.1).key("F8").wait(0.1).key("Down").wait(0.1).key("F8").wait(0.1).key(
      "Esc");
  EXPECT_FALSE(f.run().logical_or(true));
  EXPECT_EQ(seen, "2005;2006;");
  EXPECT_EQ(f.c.tones(150), 0);
}

// End, then Home with Right typed ahead of its rebuild (the poll takes
// Right and breaks the rebuild off): the Home still counts, so the bar's
// command runs on the first record, and a global key pressed once the bar
// is idle runs there, the browse showing the first page. Right typed a
// moment later gives the same.
TEST(FileMenu, AHomeWhoseRebuildARightBrokeOffStillCounts) {
  const struct {
    const char* name;
    double right_after;  // seconds between Home and Right
  } cases[] = {{"together", 0.0}, {"later", 0.1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    FileMenu f;
    std::string seen;
    std::vector<std::string> codes;
    H_SETGLOBALKEY(H_NEWKEY(Value(xb::key::f_key(9)), "", native([&](std::span<const Value>) {
                              seen += xb::eval_text("CODE").str() + ";";
                              codes = shown_codes(f.c, f.browse);
                              return Value();
                            })));
    f.c.script().wait(0.1).key("End").wait(0.1).key("Home").wait(k.right_after).key("Right");
    f.c.script().wait(0.5).key(xb::key::f_key(9)).key("Enter").wait(0.1).key("Esc");
    EXPECT_FALSE(f.run().logical_or(true));
    EXPECT_EQ(f.ran, (std::vector<std::string>{"Doi 1001"}));
    EXPECT_EQ(seen, "1001;");
    EXPECT_EQ(codes, (std::vector<std::string>{"1001", "1002", "1003", "1004", "1005", "1006", "1007", "1008",
                                               "1009"}));
  }
}

}  // namespace
}  // namespace ui::browse
