// The demo's documentation commands from the help index (Shift F1): each
// runs its script in the message window, a key closes it and the program
// goes on. Headless, and once on a real terminal.
#include <gtest/gtest.h>

#include <cstdlib>

#include "statements/shell/program_support.h"
#include "support/tmux_pane.h"
#include "xbase/table/table_fixtures.h"

namespace shell {
namespace {

using testing::quiet_end;
using testing::quoted;
using testing::run_headless;

struct Demo {
  Demo() { ready = testing::make_demo(dir()); }
  std::string dir() const { return root.path + "/demo"; }
  xb::testing::TempDir root;
  bool ready = false;
};

TEST(Documentation, EachCommandRunsInTheMessageWindow) {
  Demo demo;
  ASSERT_TRUE(demo.ready);
  struct Case {
    const char* keys;
    std::vector<std::string> shown;
  } cases[] = {
      {"Shift+F1\n", {"Documentatie utilizare", "Manual utilizator"}},
      {"Shift+F1\nEnter\n",
       {"Documentatie utilizare", "Tastele programului", "Shift F1       - ajutor si documentatie",
        "Apasati o tasta pentru a inchide fereastra."}},
      {"Shift+F1\nDown\nEnter\n", {"Manual utilizator", "1. Grupe de situatii", "---------", "4. Corelatii"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const testing::Run r = run_headless(testing::varmolt_binary(), {demo.dir()}, c.keys);
    EXPECT_EQ(r.code, 4);  // waiting for a key when the script ran dry
    for (const std::string& text : c.shown) EXPECT_NE(r.dump.find(text), std::string::npos) << text << "\n" << r.dump;
    // Waiting for the user's key, the window does not ask the user to wait.
    EXPECT_EQ(r.dump.find("Asteptati !"), std::string::npos) << r.dump;
  }
  // A key closes the window and puts the menu's help row back.
  const testing::Run back = run_headless(testing::varmolt_binary(), {demo.dir()}, "Shift+F1\nEnter\nEnter\n");
  EXPECT_EQ(back.code, 4);
  EXPECT_EQ(back.dump.find("Tastele programului"), std::string::npos) << back.dump;
  EXPECT_EQ(back.dump.find("Asteptati !"), std::string::npos) << back.dump;
  // The program goes on to its end.
  const testing::Run r = run_headless(testing::varmolt_binary(), {demo.dir()}, "Shift+F1\nEnter\nEnter\nEsc\nEnter\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, quiet_end());
}

TEST(Documentation, TheMessageWindowOnARealTerminal) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  Demo demo;
  ASSERT_TRUE(demo.ready);
  xb::testing::TmuxPane tmux(demo.root.path, "docs");
  const std::string command = testing::terminal_command(demo.dir());
  tmux.run("new-session -d -x 80 -y 25 -s docs " + quoted(command));
  ASSERT_TRUE(tmux.wait_for("Terminare", 20)) << tmux.screen();
  tmux.run("send-keys -t docs S-F1");
  ASSERT_TRUE(tmux.wait_for("Manual utilizator", 10)) << tmux.screen();
  tmux.run("send-keys -t docs Down Enter");
  ASSERT_TRUE(tmux.wait_for("4. Corelatii", 10)) << tmux.screen();
  EXPECT_NE(tmux.screen().find("1. Grupe de situatii"), std::string::npos) << tmux.screen();
  tmux.run("send-keys -t docs Enter");
  ASSERT_TRUE(xb::testing::poll_until([&] { return tmux.screen().find("4. Corelatii") == std::string::npos; }, 10))
      << tmux.screen();
  tmux.run("send-keys -t docs Escape");
  ASSERT_TRUE(tmux.wait_for("Sfirsit program ?", 10)) << tmux.screen();
  tmux.run("send-keys -t docs Enter");
}

}  // namespace
}  // namespace shell
