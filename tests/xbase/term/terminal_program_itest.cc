// End to end on a real terminal: a small program started in a detached tmux
// pane of 80x25 shows code-page 852 box characters as their Unicode glyphs,
// changes colours and answers keys. The program is this test binary itself,
// running the disabled TerminalDemo test.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "support/test_runtime.h"
#include "support/tmux_pane.h"
#include "xbase/registry.h"
#include "xbase/term/term.h"
#include "xbase/term/terminal_session.h"

namespace xb {
namespace {

namespace fs = std::filesystem;
using testing::quoted;

// The program: a double box titled in 852 letters, a line in another
// colour, and the code of every key pressed until Esc.
int demo_program() {
  call("SETCOLOR", {Value("W+/B")});
  call("SCROLL", {});
  call("DISPBOX", {Value(1), Value(2), Value(6), Value(40), Value(2)});
  call("DEVPOS", {Value(1), Value(10)});
  call("DEVOUT", {Value(" \xDD" "ar\xC7 \xDA\xC4\xBF ")});  // " Ţară ┌─┐ "
  call("DEVPOS", {Value(3), Value(4)});
  call("DEVOUT", {Value("Culoare"), Value("GR+/R")});
  call("DEVPOS", {Value(4), Value(4)});
  call("DEVOUT", {Value("Gata pentru taste")});
  for (;;) {
    const int k = static_cast<int>(call("INKEY", {Value(0)}).num());
    if (k == 27) return 0;
    call("DEVPOS", {Value(8), Value(4)});
    call("DEVOUT", {Value("Tasta: " + std::to_string(k) + ".      ")});
  }
}

TEST(TerminalDemo, DISABLED_Program) {
  const char* result = std::getenv("VARMOLT_TERM_DEMO");
  if (!result) GTEST_SKIP() << "started by TerminalProgram only";
  testing::TestRuntime t;
  t.runtime.set_clock(std::make_unique<RealClock>());
  TerminalSession session(t.runtime);
  int code = session.open(std::cerr);
  if (code == 0) code = session.run(demo_program, std::cerr);
  session.close();
  std::ofstream(result) << "exit " << code << "\n";
}

TEST(TerminalProgram, ShowsBoxCharactersAndAnswersKeysUnderTmux) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const fs::path dir = fs::temp_directory_path() / ("term_program_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path result = dir / "result.txt";
  {
    testing::TmuxPane tmux(dir, "demo");
    const std::string program = "env -u TMUX LC_ALL=C.UTF-8 VARMOLT_TERM_DEMO=" + quoted(result.string()) + " " +
                                quoted(fs::read_symlink("/proc/self/exe").string()) +
                                " --gtest_filter=TerminalDemo.DISABLED_Program --gtest_also_run_disabled_tests";
    tmux.run("new-session -d -x 80 -y 25 -s demo " + quoted(program));
    ASSERT_TRUE(tmux.wait_for("Gata pentru taste")) << tmux.screen();

    const std::string text = tmux.screen();
    EXPECT_NE(text.find("  ╔═══════ Ţară ┌─┐ ════════════════════╗"), std::string::npos) << text;
    EXPECT_NE(text.find("  ║ Culoare"), std::string::npos) << text;
    EXPECT_NE(text.find("  ╚═════════════════════════════════════╝"), std::string::npos) << text;
    const std::string colours = tmux.screen(true);
    EXPECT_NE(colours.find("44m"), std::string::npos) << colours;  // blue background of the box
    EXPECT_NE(colours.find("41m"), std::string::npos) << colours;  // red background of "Culoare"

    struct Key {
      const char* keys;
      const char* shown;
    } keys[] = {{"F4", "Tasta: -3."}, {"a", "Tasta: 97."}, {"M-x", "Tasta: 301."}, {"C-y", "Tasta: 537."},
                {"Up", "Tasta: 5."},  {"S-F2", "Tasta: -11."}, {"PPage", "Tasta: 18."}};
    for (const Key& k : keys) {
      tmux.run(std::string("send-keys -t demo ") + k.keys);
      EXPECT_TRUE(tmux.wait_for(k.shown)) << k.keys << "\n" << tmux.screen();
    }
    tmux.run("send-keys -t demo Escape");
    testing::poll_until([&] { return fs::exists(result); }, 10);
  }
  std::ifstream in(result);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "exit 0");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace xb
