// The exchange-rate catalog of the demo on a real terminal, in a detached
// tmux pane: " Cataloage " / "Cursusri de schimb" opens it on the newest row
// by date, the rate above 100 shown whole; Esc leaves it and the program.
#include <gtest/gtest.h>

#include <cstdlib>

#include "statements/shell/program_support.h"
#include "support/tmux_pane.h"
#include "xbase/table/table_fixtures.h"

namespace reference {
namespace {

using shell::testing::quoted;

TEST(RatesTerminal, TheCatalogOpensOnTheNewestRow) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  xb::testing::TempDir root;
  const std::string demo = root.path + "/demo";
  ASSERT_TRUE(shell::testing::make_demo(demo));
  xb::testing::TmuxPane tmux(root.path, "rates");
  tmux.run("new-session -d -x 80 -y 25 -s rates " + quoted(shell::testing::terminal_command(demo)));
  ASSERT_TRUE(tmux.wait_for("Terminare", 20)) << tmux.screen();
  tmux.run("send-keys -t rates Right Right");
  ASSERT_TRUE(tmux.wait_for("Cursusri de schimb", 10)) << tmux.screen();
  tmux.run("send-keys -t rates Enter");
  ASSERT_TRUE(tmux.wait_for("Curs reevaluare", 10)) << tmux.screen();
  const std::string screen = tmux.screen();
  for (const char* text : {"Cursuri de schimb", "Vizualizare", "Listare selectiva", "2024.01.10 XAU",
                           "302.998100"}) {
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  }
  EXPECT_EQ(screen.find('*'), std::string::npos) << screen;
  // Esc leaves the catalogue for its pull-down, a second Esc (once the
  // catalogue is gone, so the two are not read as one sequence) asks.
  tmux.run("send-keys -t rates Escape");
  ASSERT_TRUE(xb::testing::poll_until([&] { return tmux.screen().find("Curs reevaluare") == std::string::npos; }, 10))
      << tmux.screen();
  tmux.run("send-keys -t rates Escape");
  ASSERT_TRUE(tmux.wait_for("Sfirsit program ?", 10)) << tmux.screen();
  tmux.run("send-keys -t rates Enter");
}

}  // namespace
}  // namespace reference
