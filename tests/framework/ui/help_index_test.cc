/*
 * Checks the index that lists help pages, with documentation commands in front when the command
 * table has them, and opens the chosen entry. The calls return only once the scripted keys have
 * closed the windows, so callbacks on the console's clock look at the active window between two
 * keys. Typically the index is read at 0.5 s, the keys at 1 s choose an entry, the page is read at
 * 1.5 s and Esc at 2 s closes it. The last tests reach the index from a window and from a menu
 * bar, and check the place that ui_state() remembers for each.
 */
#include "framework/ui/help_index.h"

#include <gtest/gtest.h>

#include "framework/ui/drivers.h"
#include "framework/ui/input.h"
#include "framework/ui/keys.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/message_window.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/state.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"

namespace ui {
namespace {

using testing::Console;

Value page(const std::string& title) {
  return H_NEWMESSAGE("", Value(), Value(), Value(), Value(), Value(title), Value(), make_record({Value("text")}));
}

// The index while it is up: its window and the texts of its commands.
struct Seen {
  // Wraps nil until a clock callback stores the open index here; its title and type are still read
  // after the call has returned.
  Window index{Value()};
  std::vector<std::string> entries;
  std::string page_title;
};

TEST(HelpIndex, PagesOnlyWithoutTheCommandTable) {
  Console c;
  Seen seen;
  c.clock->at(0.5, [&] {
    seen.index = Window(active_window());
    // element() counts from 1, hence the loop up to and including length().
    for (std::size_t i = 1; i <= length(seen.index.items()); ++i) {
      seen.entries.push_back(PCmd(element(seen.index.items(), i)).text());
    }
  });
  c.clock->at(1.5, [&] { seen.page_title = Window(active_window()).title(); });
  c.script().at(1).key("Down").key("Enter").at(2).key("Esc");
  const Value pages = make_record({page("Taste de iesire"), page("Taste functionale")});
  // The second argument is the starting entry and the result the chosen one: from 1, Down moves to
  // 2 and Enter opens it.
  EXPECT_EQ(H_PMESSAGES(pages, 1), 2);
  EXPECT_EQ(seen.index.title(), "Ajutor");
  EXPECT_EQ(seen.index.type(), "OHFp");
  EXPECT_EQ(seen.index.at(Window::kPalette).str(), "HELP");
  EXPECT_EQ(seen.entries, (std::vector<std::string>{"Taste de iesire", "Taste functionale"}));
  EXPECT_EQ(seen.page_title, "Taste functionale");
}

TEST(HelpIndex, DocumentationCommandsComeFirstAfterASeparator) {
  testing::ScratchDir dir;
  Console c;
  // Stands before the call because the rows are matched against it: DOCUM3 carries X, not B, and
  // must stay out.
  xb::rt().vars.declare_public("H_APPLCODE", Value("B"));
  // Only DOCUM1 reaches the index. DOCUM2 has its flag off, DOCUM3 belongs to another application,
  // and the name ALTCMD lacks the DOCUM prefix.
  testing::make_gcmd_catalogued(dir.file("GCMD"), 7,
                                {{"DOCUM1", "Manual de utilizare", true, ""},
                                 {"DOCUM2", "Inchisa", false, ""},
                                 {"DOCUM3", "Alta aplicatie", true, "X"},
                                 {"ALTCMD", "Alta comanda", true, ""}});
  std::vector<std::string> entries;
  c.clock->at(0.5, [&] {
    const Window index(active_window());
    for (std::size_t i = 1; i <= length(index.items()); ++i) entries.push_back(PCmd(element(index.items(), i)).text());
  });
  c.script().at(1).key("Home").key("Down").key("Enter");  // lands on the page, past the separator
  c.script().at(2).key("Esc");
  const Value pages = make_record({page("Taste de iesire")});
  // Places count the command and the separator too, so the only page passed in is entry 3.
  EXPECT_EQ(H_PMESSAGES(pages, 3), 3);
  // The separator here is as wide as the longest entry: 19 dashes for the 19 characters of the
  // command's text.
  EXPECT_EQ(entries, (std::vector<std::string>{"Manual de utilizare", std::string(19, '-'), "Taste de iesire"}));
  EXPECT_EQ(xb::table::work_areas().find(7), nullptr);  // closed again
}

TEST(HelpIndex, ChoosingTheSeparatorSignals) {
  testing::ScratchDir dir;
  Console c;
  c.mouse_on();
  testing::make_gcmd_catalogued(dir.file("GCMD"), 3, {{"DOCUM1", "Manual", true, ""}});
  // The index is centred: 3 entries + 4 rows from row 9, under its title
  // the command on row 12 and the separator on row 13.
  c.script().at(1).click(13, 38);
  // The click is the whole script, so the call has to end on it without waiting for another key;
  // the result equals the starting place.
  EXPECT_EQ(H_PMESSAGES(make_record({page("Pagina")}), 1), 1);
  EXPECT_EQ(c.tones(150), 1);
}

TEST(HelpIndex, ShiftF1InAWindowOpensItsIndexAndRemembersThePlace) {
  Console c;
  const Value w =
      H_NEWWINDOW("", Value(2), Value(2), Value(10), Value(40), Value(""), Value(), Value(), Value(), Value());
  H_SETEXITKEY(w, H_NEWKEY(Value(13), "Enter      - Gata", returning(Value(true))));
  H_CREATEWINDOW(w);
  H_ACTWINDOW(w);
  std::string title;
  c.clock->at(1.5, [&] { title = Window(active_window()).title(); });
  // H_INKEY handles Shift+F1 itself and keeps waiting while the index and the page are open; only
  // the last Enter, after Esc has closed the page, reaches the window and is returned.
  c.script().key("Shift+F1").at(1).key("Down").key("Enter").at(2).key("Esc").key("Enter");
  EXPECT_EQ(H_INKEY(0.0), 13);
  EXPECT_EQ(title, "Taste functionale");
  EXPECT_EQ(ui_state().help_pages["window"], 2);
  EXPECT_TRUE(Window(w).same(active_window()));
}

TEST(HelpIndex, TheMenuIndexHasANavigationPage) {
  Console c;
  const Value options = make_record({H_NEWPCMD(Value("Unu"))});
  const Value bar = H_NEWMENUBAR("", Value(), Value(), Value(), Value(), Value(), Value(),
                                 make_record({H_NEWBCMD(Value(" Lista "), options)}), Value());
  H_CREATEWINDOW(bar);
  H_ACTWINDOW(bar);
  std::vector<std::string> lines;
  // At 1.5 s the page is open, and its items are plain strings, not the command records an index
  // holds.
  c.clock->at(1.5, [&] {
    const Window p(active_window());
    for (std::size_t i = 1; i <= length(p.items()); ++i) lines.push_back(element(p.items(), i).str());
  });
  c.script().at(1).key("Down").key("Enter").at(2).key("Esc");
  H_HLPMENU(bar);
  // The escapes are the arrow characters of code page 437. The space after each one ends it, since
  // a hex escape takes in every hex digit that follows.
  EXPECT_EQ(lines, (std::vector<std::string>{"\x1a , \x1b      - comanda dreapta, stinga",
                                             "\x18 , \x19      - optiune sus, jos",
                                             "Home, End  - prima, ultima optiune",
                                             "Enter      - acceptare comanda+optiune"}));
  // The place is kept under its own name, apart from the "window" entry of the test above.
  EXPECT_EQ(ui_state().help_pages["menu"], 2);
}

}  // namespace
}  // namespace ui
