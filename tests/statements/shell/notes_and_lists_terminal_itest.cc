// On a real terminal (tmux) over the demo: Ctrl F1 edits the notes file in
// the memo editor (Alt B, a line drawn with F2 and the arrows, Ctrl W); a
// second station saving the notes file while the first edits it makes the
// first one's save refused with the text kept in its window; and F8 opens
// the print utility, whose direct print sends pages 2-3 of the newest list
// to the printer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "statements/shell/program_support.h"
#include "support/test_runtime.h"
#include "support/tmux_pane.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace shell {
namespace {

using testing::quoted;
using xb::Value;

struct TerminalDemo {
  // `text_notes`: without the engine's notes file, so Ctrl F1 edits the
  // notes text file.
  explicit TerminalDemo(bool text_notes = false) {
    ready = text_notes ? testing::make_demo_without_engine_notes(dir()) : testing::make_demo(dir());
  }
  std::string dir() const { return root.path + "/demo"; }
  xb::testing::TempDir root;
  bool ready = false;
};

// Leaves the main menu and ends the program.
void end_program(xb::testing::TmuxPane& tmux, const std::string& session) {
  ASSERT_TRUE(tmux.wait_for("Terminare", 10)) << tmux.screen();
  tmux.run("send-keys -t " + session + " Escape");
  ASSERT_TRUE(tmux.wait_for("Sfirsit program ?", 10)) << tmux.screen();
  tmux.run("send-keys -t " + session + " Enter");
}

TEST(NotesAndListsTerminal, CtrlF1EditsTheNotesWithMarkupAndALineDrawn) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  TerminalDemo demo(true);
  ASSERT_TRUE(demo.ready);
  const std::string notes = demo.dir() + "/VARMOLT.NOT";
  std::ofstream(notes, std::ios::binary) << "\n\n\tTab\n";
  xb::testing::TmuxPane tmux(demo.root.path, "memo");
  tmux.run("new-session -d -x 80 -y 25 -s memo " + quoted(testing::terminal_command(demo.dir())));
  ASSERT_TRUE(tmux.wait_for("Terminare", 20)) << tmux.screen();
  tmux.run("send-keys -t memo C-F1");
  ASSERT_TRUE(tmux.wait_for("VARMOLT.NOT", 10)) << tmux.screen();
  tmux.run("send-keys -t memo M-b F2 Right Right Down F2");
  ASSERT_TRUE(tmux.wait_for("Col:  4", 10)) << tmux.screen();
  tmux.run("send-keys -t memo C-w");
  ASSERT_TRUE(xb::testing::poll_until([&] { return tmux.screen().find("VARMOLT.NOT") == std::string::npos; }, 10))
      << tmux.screen();
  // chr(15), two single lines and the corner; the TAB and the LF ends kept.
  EXPECT_EQ(xb::testing::read_bytes(notes), "\x0f\xc4\xc4\xbf\n   \n\tTab\n");
  end_program(tmux, "memo");
}

// Two stations edit the notes file at once: the second one's save comes
// first, so the first one's Ctrl W is refused with the message and its text
// stays in the window; the file keeps the second one's save.
TEST(NotesAndListsTerminal, AnotherStationsSaveInBetweenIsNotOverwritten) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  TerminalDemo demo(true);
  ASSERT_TRUE(demo.ready);
  const std::string notes = demo.dir() + "/VARMOLT.NOT";
  // The editor opens overwriting: the typed words take the leading blanks.
  std::ofstream(notes, std::ios::binary) << "    note\n";
  xb::testing::TmuxPane first(demo.root.path, "memoa");
  xb::testing::TmuxPane second(demo.root.path, "memob");
  first.run("new-session -d -x 80 -y 25 -s memoa " + quoted(testing::terminal_command(demo.dir(), "STATION=01")));
  second.run("new-session -d -x 80 -y 25 -s memob " + quoted(testing::terminal_command(demo.dir(), "STATION=02")));
  ASSERT_TRUE(first.wait_for("Terminare", 20)) << first.screen();
  ASSERT_TRUE(second.wait_for("Terminare", 20)) << second.screen();
  first.run("send-keys -t memoa C-F1");
  ASSERT_TRUE(first.wait_for("VARMOLT.NOT", 10)) << first.screen();
  first.run("send-keys -t memoa -l 'unu '");
  ASSERT_TRUE(first.wait_for("unu note", 10)) << first.screen();
  second.run("send-keys -t memob C-F1");
  ASSERT_TRUE(second.wait_for("VARMOLT.NOT", 10)) << second.screen();
  second.run("send-keys -t memob -l 'doi '");
  ASSERT_TRUE(second.wait_for("doi note", 10)) << second.screen();
  second.run("send-keys -t memob C-w");
  ASSERT_TRUE(xb::testing::poll_until([&] { return xb::testing::read_bytes(notes) == "doi note\n"; }, 10))
      << second.screen();
  first.run("send-keys -t memoa C-w");
  ASSERT_TRUE(first.wait_for("Modificari de alt utilizator. MODIFICARE ABANDONATA !", 10)) << first.screen();
  // The message stands over the window with the user's text.
  EXPECT_NE(first.screen().find("unu note"), std::string::npos) << first.screen();
  // The message drops keys typed while it beeps: Enter until it goes.
  ASSERT_TRUE(xb::testing::poll_until(
      [&] {
        first.run("send-keys -t memoa Enter");
        return xb::testing::poll_until(
            [&] { return first.screen().find("MODIFICARE ABANDONATA") == std::string::npos; }, 1);
      },
      10))
      << first.screen();
  EXPECT_NE(first.screen().find("unu note"), std::string::npos) << first.screen();
  EXPECT_NE(first.screen().find("VARMOLT.NOT"), std::string::npos) << first.screen();
  EXPECT_EQ(xb::testing::read_bytes(notes), "doi note\n");
  first.run("send-keys -t memoa Escape");
  end_program(first, "memoa");
  end_program(second, "memob");
  EXPECT_EQ(xb::testing::read_bytes(notes), "doi note\n");
}

TEST(NotesAndListsTerminal, F8PrintsPagesOfTheNewestListAgain) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  TerminalDemo demo;
  ASSERT_TRUE(demo.ready);
  const std::string printed = demo.root.path + "/p.prn";
  {
    // The printer: a command writing p.prn in the scratch directory.
    xb::testing::TestRuntime t;
    ASSERT_TRUE(xb::testing::use(demo.dir() + "/FILES.DBF", "FILES"));
    xb::table::WorkArea& a = xb::table::current_table();
    a.append();
    a.put(a.field_index("ALIAS"), Value("prn"));
    a.put(a.field_index("PATH"), Value("|cat > " + printed));
    a.put(a.field_index("USER"), Value("Imprimanta"));
    a.put(a.field_index("USER_SG"), Value("Imprimanta"));
    a.commit();
    xb::table::work_areas().close_all();
  }
  const std::string list = xb::testing::read_bytes(demo.dir() + "/LISTE/BILANT.LST");
  const std::size_t ff1 = list.find('\f');
  const std::size_t ff3 = list.find('\f', list.find('\f', ff1 + 1) + 1);
  ASSERT_NE(ff3, std::string::npos);
  const std::string want = "\x1b@" + list.substr(ff1 + 1, ff3 - ff1);  // pages 2 and 3, each with its FF

  xb::testing::TmuxPane tmux(demo.root.path, "lists");
  tmux.run("new-session -d -x 80 -y 25 -s lists " + quoted(testing::terminal_command(demo.dir())));
  ASSERT_TRUE(tmux.wait_for("Terminare", 20)) << tmux.screen();
  tmux.run("send-keys -t lists F8");
  ASSERT_TRUE(tmux.wait_for("Utilitar de imprimare", 10)) << tmux.screen();
  const std::string shown = tmux.screen();
  EXPECT_LT(shown.find("BILANT"), shown.find("JURNAL")) << shown;
  tmux.run("send-keys -t lists Enter");
  ASSERT_TRUE(tmux.wait_for("Nr.pagina", 10)) << tmux.screen();
  tmux.run("send-keys -t lists 2 Enter");
  tmux.run("send-keys -t lists 3 Enter");
  ASSERT_TRUE(xb::testing::poll_until([&] { return xb::testing::read_bytes(printed) == want; }, 15))
      << tmux.screen();
  ASSERT_TRUE(tmux.wait_for("Utilitar de imprimare", 10)) << tmux.screen();
  tmux.run("send-keys -t lists Escape");
  end_program(tmux, "lists");
}

}  // namespace
}  // namespace shell
