// The correlations in VARMOLT on a real terminal (a detached tmux pane of
// 80x25 on a fresh demo directory): " Descriere situatii " / "Corelatii"
// lists the demo's correlations, and "Modificare " shows the correlation's
// form.
#include <gtest/gtest.h>

#include <cstdlib>

#include "statements/shell/program_support.h"
#include "support/tmux_pane.h"
#include "xbase/table/table_fixtures.h"

namespace statements::screens {
namespace {

namespace fs = std::filesystem;
using shell::testing::quoted;

bool poll_until_gone(xb::testing::TmuxPane& tmux, const std::string& text) {
  return xb::testing::poll_until([&] { return tmux.screen().find(text) == std::string::npos; }, 10);
}

TEST(CorrelationsTerminal, TheWindowAndTheFormShowOnARealTerminal) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  xb::testing::TempDir root;
  const fs::path demo = fs::path(root.path) / "demo";
  ASSERT_TRUE(shell::testing::make_demo(demo));
  xb::testing::TmuxPane tmux(root.path, "corelatii");
  const std::string program = "env -u TMUX -u H_FIL0 -u VARMOLT_HEADLESS -u STATION LC_ALL=C.UTF-8 sh -c " +
                              quoted(quoted(shell::testing::varmolt_binary()) + " " + quoted(demo.string()) +
                                     " > /dev/null");
  tmux.run("new-session -d -x 80 -y 25 -s corelatii " + quoted(program));
  ASSERT_TRUE(tmux.wait_for("Terminare", 20)) << tmux.screen();
  auto keys = [&tmux](const std::string& k) { tmux.run("send-keys -t corelatii " + k); };

  keys("Right");
  ASSERT_TRUE(tmux.wait_for("Corelatii")) << tmux.screen();
  keys("Up Enter");
  ASSERT_TRUE(tmux.wait_for("Termen stinga")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("A001 C001 rd 150")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("A003 C001")) << tmux.screen();
  keys("Right Enter");
  ASSERT_TRUE(tmux.wait_for("MODIFICARE CORELATIE")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("Conditie (daca):")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("--> Bilant")) << tmux.screen();
  keys("Escape");
  ASSERT_TRUE(tmux.wait_for("Listare selectiva")) << tmux.screen();
  keys("Escape");
  ASSERT_TRUE(poll_until_gone(tmux, "Termen stinga")) << tmux.screen();
  keys("Escape");
  ASSERT_TRUE(tmux.wait_for("Sfirsit program ?")) << tmux.screen();
  keys("Enter");
}

}  // namespace
}  // namespace statements::screens
