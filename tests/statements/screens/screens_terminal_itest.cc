// The statement screens in VARMOLT on a real terminal (a detached tmux pane
// of 80x25 on a fresh demo directory), one check per screen as a new user
// meets them: the groups window and a group's form, the statements window
// and a statement's screen, current work on a chosen group, and the
// initialisation dialog and form.
#include <gtest/gtest.h>

#include <cstdlib>

#include "statements/shell/program_support.h"
#include "support/tmux_pane.h"
#include "xbase/table/table_fixtures.h"

namespace statements::screens {
namespace {

namespace fs = std::filesystem;
using shell::testing::quoted;

// Polls the pane until the text is gone.
bool screens_poll_until_gone(xb::testing::TmuxPane& tmux, const std::string& text) {
  return xb::testing::poll_until([&] { return tmux.screen().find(text) == std::string::npos; }, 10);
}

TEST(ScreensTerminal, EveryScreenShowsOnARealTerminal) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  xb::testing::TempDir root;
  const fs::path demo = fs::path(root.path) / "demo";
  ASSERT_TRUE(shell::testing::make_demo(demo));
  xb::testing::TmuxPane tmux(root.path, "screens");
  const std::string program = shell::testing::terminal_command(demo);
  tmux.run("new-session -d -x 80 -y 25 -s screens " + quoted(program));
  ASSERT_TRUE(tmux.wait_for("Terminare", 20)) << tmux.screen();
  auto keys = [&tmux](const std::string& k) { tmux.run("send-keys -t screens " + k); };

  // " Descriere situatii " / "Grupe de situatii": the groups window.
  keys("Right");
  ASSERT_TRUE(tmux.wait_for("Grupe de situatii")) << tmux.screen();
  keys("Enter");
  ASSERT_TRUE(tmux.wait_for("Listare selectiva")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("Situatii financiare anuale")) << tmux.screen();
  // "Vizualizare": the group's form, paging from the browse.
  keys("Enter");
  ASSERT_TRUE(tmux.wait_for("VIZUALIZARE GRUPA DE SITUATII")) << tmux.screen();
  // With the terminal's mouse the page shows its buttons on the bottom bar.
  EXPECT_TRUE(tmux.wait_for("Fx   <   >   Esc")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("AN PRECEDENT")) << tmux.screen();
  keys("Escape");
  ASSERT_TRUE(tmux.wait_for("Listare selectiva")) << tmux.screen();
  keys("Escape");

  // "Situatii": the statements window, then a statement's screen.
  ASSERT_TRUE(tmux.wait_for("Corelatii")) << tmux.screen();
  keys("Down Enter");
  ASSERT_TRUE(tmux.wait_for(" Operatii ")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("A003 Fluxuri de numerar")) << tmux.screen();
  keys("Right Enter");
  ASSERT_TRUE(tmux.wait_for("MODIFICARE SITUATIE")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("Factor de conversie:")) << tmux.screen();
  keys("Escape");
  ASSERT_TRUE(tmux.wait_for("Listare selectiva")) << tmux.screen();
  keys("Escape");
  ASSERT_TRUE(tmux.wait_for("Corelatii")) << tmux.screen();

  // " Operatii curente ": choosing group A shows its period and statements.
  keys("Left");
  ASSERT_TRUE(screens_poll_until_gone(tmux, "Corelatii")) << tmux.screen();
  keys("Enter");
  ASSERT_TRUE(tmux.wait_for("Alegere grupa")) << tmux.screen();
  keys("Enter");
  ASSERT_TRUE(tmux.wait_for("A-Situatii financiare anuale")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for(" / Anul 2023")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("Extragere sel.")) << tmux.screen();
  keys("Escape");
  ASSERT_TRUE(tmux.wait_for("Alegere grupa")) << tmux.screen();
  EXPECT_TRUE(screens_poll_until_gone(tmux, " / Anul 2023")) << tmux.screen();

  // "Init.grupa": the dialog, then the initialisation form.
  keys("Left Enter");
  ASSERT_TRUE(tmux.wait_for("ATENTIE ! Datele situatiilor din aceasta grupa vor fi sterse.")) << tmux.screen();
  keys("Left Enter");
  ASSERT_TRUE(tmux.wait_for("Cale baza de date, relativa la")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("CONT2023")) << tmux.screen();
  keys("Escape");
  ASSERT_TRUE(tmux.wait_for("Alegere grupa")) << tmux.screen();
  keys("Escape");
  ASSERT_TRUE(tmux.wait_for("Terminare")) << tmux.screen();
  keys("Escape");
  ASSERT_TRUE(tmux.wait_for("Sfirsit program ?")) << tmux.screen();
  keys("Enter");
}

}  // namespace
}  // namespace statements::screens
