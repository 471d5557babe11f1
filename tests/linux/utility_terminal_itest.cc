// VARMOLTU on a real terminal (tmux): the menu bar, the package screen with
// its two panels, a statement exported into a new package, and the end with
// exit code 0.
#include <gtest/gtest.h>

#include "statements/shell/program_support.h"
#include "support/tmux_pane.h"
#include "xbase/table/table_fixtures.h"

namespace utility {
namespace {

using xb::testing::quoted;

TEST(UtilityTerminal, MenuPackageScreenAndEndOnATerminal) {
  xb::testing::TempDir root;
  const std::string demo = root.path + "/demo";
  ASSERT_TRUE(shell::testing::make_demo(demo));
  const std::string result = root.path + "/result";
  xb::testing::TmuxPane tmux(root.path, "utility");
  const std::string run = quoted(shell::testing::utility_binary()) + " " + quoted(demo) + " > /dev/null; echo \"exit $?\" > " +
                          quoted(result);
  tmux.run("new-session -d -x 80 -y 25 -s utility " +
           quoted("env -u TMUX -u H_FIL0 -u VARMOLT_HEADLESS -u STATION LC_ALL=C.UTF-8 sh -c " + quoted(run)));
  ASSERT_TRUE(tmux.wait_for("Terminare", 20)) << tmux.screen();
  const std::string bar = tmux.screen();
  EXPECT_NE(bar.find("Import/export descriere"), std::string::npos) << bar;
  EXPECT_NE(bar.find("Utilitare"), std::string::npos) << bar;
  tmux.run("send-keys -t utility Enter");
  ASSERT_TRUE(tmux.wait_for("IMPORT/EXPORT DESCRIERE SITUATII", 10)) << tmux.screen();
  tmux.run("send-keys -t utility Down");
  tmux.run("send-keys -t utility -l TRM");
  tmux.run("send-keys -t utility Enter");
  ASSERT_TRUE(tmux.wait_for("Situatii in pachetul: TRM", 10)) << tmux.screen();
  // The database panel is current (the package is empty): A001 as Z001.
  tmux.run("send-keys -t utility M-c");
  ASSERT_TRUE(tmux.wait_for("Export din BD in pachet", 10)) << tmux.screen();
  tmux.run("send-keys -t utility -l Z001");
  tmux.run("send-keys -t utility Enter");
  ASSERT_TRUE(tmux.wait_for("Z001 Bilant", 10)) << tmux.screen();
  tmux.run("send-keys -t utility Escape");
  ASSERT_TRUE(tmux.wait_for("Terminare", 10)) << tmux.screen();
  tmux.run("send-keys -t utility End");
  tmux.run("send-keys -t utility Enter");
  ASSERT_TRUE(xb::testing::poll_until([&] { return shell::testing::read_file(result).size() > 5; }, 20)) << tmux.screen();
  EXPECT_EQ(shell::testing::read_file(result), "exit 0\n");
}

}  // namespace
}  // namespace utility
