// The dictionary's rubric form on a real terminal, in a detached tmux pane:
// " Configurare " / "Dictionar", then "Adaugare" / "Rubrica" opens the form
// "ADAUGARE RUBRICA" with its three rubric fields and the first term's
// fields; Esc leaves the form, the window and the program.
#include <gtest/gtest.h>

#include <cstdlib>

#include "statements/shell/program_support.h"
#include "support/tmux_pane.h"
#include "xbase/table/table_fixtures.h"

namespace reference {
namespace {

using shell::testing::quoted;

TEST(DictionaryTerminal, TheRubricFormFromTheDictionaryWindow) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  xb::testing::TempDir root;
  const std::string demo = root.path + "/demo";
  ASSERT_TRUE(shell::testing::make_demo(demo));
  xb::testing::TmuxPane tmux(root.path, "rubric");
  tmux.run("new-session -d -x 80 -y 25 -s rubric " + quoted(shell::testing::terminal_command(demo)));
  ASSERT_TRUE(tmux.wait_for("Terminare", 20)) << tmux.screen();
  tmux.run("send-keys -t rubric Right Right Right");
  ASSERT_TRUE(tmux.wait_for("Dictionar", 10)) << tmux.screen();
  tmux.run("send-keys -t rubric Down Enter");
  ASSERT_TRUE(tmux.wait_for("Listare selectiva", 10)) << tmux.screen();
  tmux.run("send-keys -t rubric Right Right Enter");
  ASSERT_TRUE(tmux.wait_for("Rubrica", 10)) << tmux.screen();
  tmux.run("send-keys -t rubric Down Enter");
  ASSERT_TRUE(tmux.wait_for("ADAUGARE RUBRICA", 10)) << tmux.screen();
  const std::string screen = tmux.screen();
  for (const char* text : {"Rubrica   :", "Tip [C,T] :", "Latime    :", "Termen    :", "Nr.ordine :"}) {
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  }
  // Esc leaves the form, the pull-down, the window, one at a time (each
  // after the screen settled, so two are not read as one sequence), until
  // the program asks whether to end.
  bool asked = false;
  for (int i = 0; i < 5 && !asked; ++i) {
    tmux.run("send-keys -t rubric Escape");
    asked = tmux.wait_for("Sfirsit program ?", 3);
  }
  ASSERT_TRUE(asked) << tmux.screen();
  tmux.run("send-keys -t rubric Enter");
}

}  // namespace
}  // namespace reference
