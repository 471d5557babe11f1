// The export of group A's statements in VARMOLT on a real terminal (a
// detached tmux pane of 80x25 on a fresh demo directory), one check per
// screen: the export window with its bar and formats, the summary screen
// paged by a key and by the mouse, and the destination dialog for a file
// and for a directory, refusing what it must refuse.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "statements/shell/program_support.h"
#include "support/tmux_pane.h"
#include "xbase/table/table_fixtures.h"

namespace statements::screens {
namespace {

namespace fs = std::filesystem;
using xb::testing::quoted;

// VARMOLT started on a fresh demo and walked to group A's export window:
// " Operatii curente ", the groups window's " Operatii ", "Export
// situatii", " Da ".
struct ExportWindowOnATerminal {
  ExportWindowOnATerminal() : demo(fs::path(root.path) / "demo"), tmux(root.path, "export") {}

  // False (with the reason recorded by the caller's ASSERT) when a step did
  // not show what it should.
  bool start() {
    if (!shell::testing::make_demo(demo)) return false;
    const std::string program = shell::testing::terminal_command(demo);
    tmux.run("new-session -d -x 80 -y 25 -s export " + quoted(program));
    if (!tmux.wait_for("Terminare", 20)) return false;
    keys("Enter");
    if (!tmux.wait_for("Alegere grupa")) return false;
    keys("Right Right Enter");
    if (!tmux.wait_for("Export situatii")) return false;
    // The demo's group pull-down offers "Completare bilant DGFPJ" first.
    if (tmux.screen().find("Completare bilant DGFPJ") != std::string::npos) keys("Down");
    keys("Enter");
    if (!tmux.wait_for(" Da ")) return false;
    keys("Left Enter");
    return tmux.wait_for(" Export selectiv ") && tmux.wait_for("A003");
  }
  void keys(const std::string& k) { tmux.run("send-keys -t export " + k); }
  // A left click (press and release) at a screen cell, in the terminal's
  // own mouse reports.
  void click(int row, int col) {
    for (const char* sgr : {"\x1b[<0;%d;%dM", "\x1b[<0;%d;%dm"}) {
      char seq[32];
      std::snprintf(seq, sizeof seq, sgr, col + 1, row + 1);
      tmux.run(std::string("send-keys -t export -l ") + quoted(seq));
    }
  }
  // The column of a bottom-row button's label, -1 when not shown.
  int button_col(const std::string& label) {
    const std::string screen = tmux.screen();
    const std::size_t last = screen.rfind('\n', screen.size() - 2);
    const std::size_t at = screen.find(" " + label + " ", last + 1);
    return at == std::string::npos ? -1 : static_cast<int>(at - last);
  }
  bool gone(const std::string& text) {
    return xb::testing::poll_until([&] { return tmux.screen().find(text) == std::string::npos; }, 10);
  }
  // Esc until the text is gone (a key typed while a window is coming back
  // may be cleared with the type-ahead, so it is typed again).
  bool escape_from(const std::string& shown) {
    for (int i = 0; i < 5; ++i) {
      keys("Escape");
      if (xb::testing::poll_until([&] { return tmux.screen().find(shown) == std::string::npos; }, 2)) return true;
    }
    return false;
  }
  // From the export window to the groups window, to the main menu, then
  // the program's question, answered yes.
  void leave() {
    if (!escape_from(" Export selectiv ") || !escape_from("Grupe de situatii")) return;
    for (int i = 0; i < 5; ++i) {
      keys("Escape");
      if (tmux.wait_for("Sfirsit program ?", 2)) {
        keys("Enter");
        return;
      }
    }
  }

  xb::testing::TempDir root;
  fs::path demo;
  xb::testing::TmuxPane tmux;
};

bool have_tmux() { return std::system("tmux -V > /dev/null 2>&1") == 0; }

TEST(ExportTerminal, TheWindowListsTheGroupsStatementsUnderItsBar) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  ExportWindowOnATerminal t;
  ASSERT_TRUE(t.start()) << t.tmux.screen();
  const std::string shown = t.tmux.screen();
  for (const char* text : {"A-Situatii financiare anuale", " Vizualizare ", " Export o situatie ",
                           " Export selectiv ", " Esc - revenire ", "Sit.", "Denumire", " Operatii ",
                           "A001", "Bilant", "A002", "Contul de profit si pierdere", "A003",
                           "Fluxuri de numerar", "Anul 2023"}) {
    EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
  }
  // Only the group's statements: the window holds A's three and no other.
  EXPECT_EQ(shown.find("B001"), std::string::npos) << shown;
  // " Export o situatie " offers the three formats.
  t.keys("Right Enter");
  ASSERT_TRUE(t.tmux.wait_for("Excel/Open Office (.XML)")) << t.tmux.screen();
  EXPECT_TRUE(t.tmux.wait_for("Excel             (.XLS)")) << t.tmux.screen();
  EXPECT_TRUE(t.tmux.wait_for(" DBF")) << t.tmux.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.gone("(.XLS)")) << t.tmux.screen();
  t.leave();
}

TEST(ExportTerminal, TheSummaryPagesByKeyAndByMouse) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  ExportWindowOnATerminal t;
  ASSERT_TRUE(t.start()) << t.tmux.screen();
  t.keys("Enter");
  ASSERT_TRUE(t.tmux.wait_for("Vizualizare situatie")) << t.tmux.screen();
  EXPECT_TRUE(t.tmux.wait_for("Cod situatie: A001")) << t.tmux.screen();
  EXPECT_TRUE(t.tmux.wait_for("Perioada:     Anul 2023")) << t.tmux.screen();
  EXPECT_TRUE(t.tmux.wait_for("Unitate de masura:   lei")) << t.tmux.screen();
  t.keys("NPage");
  ASSERT_TRUE(t.tmux.wait_for("Cod situatie: A002")) << t.tmux.screen();
  EXPECT_TRUE(t.tmux.wait_for("Factor de conversie: 0.001")) << t.tmux.screen();
  // The bottom row's ">" and "<" with the terminal's mouse.
  ASSERT_TRUE(xb::testing::poll_until([&] { return t.button_col(">") > 0; }, 10)) << t.tmux.screen();
  t.click(24, t.button_col(">"));
  ASSERT_TRUE(t.tmux.wait_for("Cod situatie: A003")) << t.tmux.screen();
  t.click(24, t.button_col("<"));
  ASSERT_TRUE(t.tmux.wait_for("Cod situatie: A002")) << t.tmux.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.gone("Vizualizare situatie")) << t.tmux.screen();
  EXPECT_TRUE(t.tmux.wait_for(" Export selectiv ")) << t.tmux.screen();
  t.leave();
}

TEST(ExportTerminal, TheDestinationDialogForAFileAndForADirectory) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  ExportWindowOnATerminal t;
  ASSERT_TRUE(t.start()) << t.tmux.screen();
  // " Export o situatie " / XML: a file, proposed in EXPORT.
  t.keys("Right Enter Enter");
  ASSERT_TRUE(t.tmux.wait_for("Export situatie in Excel/Open Office (.XML)")) << t.tmux.screen();
  EXPECT_TRUE(t.tmux.wait_for("Datele situatiei")) << t.tmux.screen();
  EXPECT_TRUE(t.tmux.wait_for("A001 --> Bilant")) << t.tmux.screen();
  EXPECT_TRUE(t.tmux.wait_for("din perioada: Anul 2023")) << t.tmux.screen();
  EXPECT_TRUE(t.tmux.wait_for("se exporta in fisierul:")) << t.tmux.screen();
  // The entry shows the first 42 characters of the proposed path.
  EXPECT_TRUE(t.tmux.wait_for("se exporta in fisierul:" + (t.demo / "EXPORT" / "A001.XML").string().substr(0, 42)))
      << t.tmux.screen();
  // A name of another format's extension is refused and the dialog stays.
  t.keys("C-y A001.TXT Enter");
  ASSERT_TRUE(t.tmux.wait_for("Extensie fisier incorecta !")) << t.tmux.screen();
  EXPECT_TRUE(t.tmux.wait_for("se exporta in fisierul:")) << t.tmux.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.gone("se exporta in fisierul:")) << t.tmux.screen();
  EXPECT_FALSE(fs::exists(t.demo / "EXPORT" / "A001.XML"));

  // " Export selectiv " / DBF: a directory, proposed as EXPORT.
  t.keys("Escape Right Enter Down Down Enter");
  ASSERT_TRUE(t.tmux.wait_for("Export selectiv in DBF")) << t.tmux.screen();
  EXPECT_TRUE(t.tmux.wait_for("Datele situatiilor selectate din grupa")) << t.tmux.screen();
  EXPECT_TRUE(t.tmux.wait_for("A --> Situatii financiare anuale")) << t.tmux.screen();
  EXPECT_TRUE(t.tmux.wait_for("se exporta in catalogul:")) << t.tmux.screen();
  t.keys("C-y /nu/exista Enter");
  ASSERT_TRUE(t.tmux.wait_for("Catalog inexistent/neaccesibil !")) << t.tmux.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.gone("se exporta in catalogul:")) << t.tmux.screen();
  EXPECT_TRUE(t.tmux.wait_for(" Export selectiv ")) << t.tmux.screen();
  t.leave();
}

}  // namespace
}  // namespace statements::screens
