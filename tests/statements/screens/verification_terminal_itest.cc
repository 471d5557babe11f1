// The correlation check in VARMOLT on a real terminal (a detached tmux pane
// of 80x25 on a fresh demo directory, whose statements hold no values yet):
// "Verificare sel." lists the missing rows under its title, F5 shows the
// same list again.
#include <gtest/gtest.h>

#include <cstdlib>

#include "statements/shell/program_support.h"
#include "support/tmux_pane.h"
#include "xbase/table/table_fixtures.h"

namespace statements::screens {
namespace {

namespace fs = std::filesystem;
using shell::testing::quoted;

TEST(VerificationTerminal, TheListShowsOnARealTerminal) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  xb::testing::TempDir root;
  const fs::path demo = fs::path(root.path) / "demo";
  ASSERT_TRUE(shell::testing::make_demo(demo));
  xb::testing::TmuxPane tmux(root.path, "check");
  const std::string program = shell::testing::terminal_command(demo);
  tmux.run("new-session -d -x 80 -y 25 -s check " + quoted(program));
  ASSERT_TRUE(tmux.wait_for("Terminare", 20)) << tmux.screen();
  auto keys = [&tmux](const std::string& k) { tmux.run("send-keys -t check " + k); };

  keys("Enter");
  ASSERT_TRUE(tmux.wait_for("Alegere grupa")) << tmux.screen();
  keys("Enter");
  ASSERT_TRUE(tmux.wait_for("Verificare sel.")) << tmux.screen();
  keys("Right Enter");
  ASSERT_TRUE(tmux.wait_for("Corelatii neverificate")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for(" Sit. Cor.")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for(" A001 C001 INEXISTENT: st A001 rd")) << tmux.screen();
  keys("Escape");
  ASSERT_TRUE(xb::testing::poll_until([&] { return tmux.screen().find(" Sit. Cor.") == std::string::npos; }, 10))
      << tmux.screen();
  keys("F5");
  ASSERT_TRUE(tmux.wait_for(" Sit. Cor.")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("Corelatii neverificate")) << tmux.screen();
  keys("Escape");
  ASSERT_TRUE(xb::testing::poll_until([&] { return tmux.screen().find(" Sit. Cor.") == std::string::npos; }, 10))
      << tmux.screen();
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
