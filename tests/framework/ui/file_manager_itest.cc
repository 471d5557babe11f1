// The file manager on a real terminal: this test binary runs the disabled
// FileManagerDemo test in a detached tmux pane of 80x25, which picks twice
// from a small tree; real keys (Enter, Alt Enter) and a mouse double click
// choose, and each choice is written to a result file.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "framework/ui/file_manager.h"
#include "framework/ui/mouse.h"
#include "framework/ui/register.h"
#include "support/test_runtime.h"
#include "support/tmux_pane.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "xbase/term/term.h"
#include "xbase/term/terminal_session.h"

namespace ui {
namespace {

namespace fs = std::filesystem;
using xb::testing::quoted;

TEST(FileManagerDemo, DISABLED_Program) {
  const char* result = std::getenv("VARMOLT_FM_RESULT");
  const char* tree = std::getenv("VARMOLT_FM_TREE");
  if (!result || !tree) GTEST_SKIP() << "started by FileManagerUnderTmux only";
  register_ui_functions(*xb::process_registry());
  xb::testing::TestRuntime t;
  t.runtime.set_clock(std::make_unique<xb::RealClock>());
  xb::TerminalSession session(t.runtime);
  std::ofstream out(result);
  int code = session.open(std::cerr);
  if (code == 0) {
    code = session.run(
        [&] {
          H_MSTART();
          xb::rt().settings.event_mask = 239;
          for (int pick = 0; pick < 2; ++pick) {
            out << "chosen " << H_FILEMAN(xb::Value(2), xb::Value(1), xb::Value(20), tree) << std::endl;
          }
          return 0;
        },
        std::cerr);
  }
  session.close();
  out << "exit " << code << std::endl;
}

std::vector<std::string> lines_of(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(FileManagerUnderTmux, AltEnterAndADoubleClickChoose) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const fs::path dir = fs::temp_directory_path() / ("file_manager_" + std::to_string(::getpid()));
  const fs::path tree = dir / "tree";
  fs::create_directories(tree / "Alfa" / "inner");
  fs::create_directories(tree / "beta");
  std::ofstream(tree / "z.txt") << "z";
  const fs::path result = dir / "result.txt";
  {
    xb::testing::TmuxPane tmux(dir, "fm");
    const std::string program = "env -u TMUX LC_ALL=C.UTF-8 VARMOLT_FM_RESULT=" + quoted(result.string()) +
                                " VARMOLT_FM_TREE=" + quoted(tree.string()) + " " +
                                quoted(fs::read_symlink("/proc/self/exe").string()) +
                                " --gtest_filter=FileManagerDemo.DISABLED_Program --gtest_also_run_disabled_tests";
    tmux.run("new-session -d -x 80 -y 25 -s fm " + quoted(program));
    ASSERT_TRUE(tmux.wait_for("z.txt")) << tmux.screen();
    const std::string screen = tmux.screen();
    EXPECT_NE(screen.find("Nume"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Dimens."), std::string::npos) << screen;
    EXPECT_NE(screen.find(tree.string() + "/*"), std::string::npos) << screen;

    // Enter enters "Alfa"; Alt Enter on "inner" chooses it.
    tmux.run("send-keys -t fm Down Enter");
    ASSERT_TRUE(tmux.wait_for("inner")) << tmux.screen();
    tmux.run("send-keys -t fm Down M-Enter");
    ASSERT_TRUE(xb::testing::poll_until([&] { return lines_of(result).size() >= 1; }, 10)) << tmux.screen();
    ASSERT_TRUE(tmux.wait_for("z.txt")) << tmux.screen();

    // A double click on the row of z.txt (the fourth entry): two presses
    // and releases in the terminal's mouse encoding, sent by one tmux call
    // so that a loaded machine cannot space the clicks past the double-click
    // interval.
    const std::string row_text = tmux.screen();
    int row = 0;
    std::size_t at = 0;
    for (std::size_t nl; (nl = row_text.find('\n', at)) != std::string::npos; at = nl + 1, ++row) {
      if (row_text.substr(at, nl - at).find("z.txt") != std::string::npos) break;
    }
    std::string clicks;
    for (const char* sgr : {"\x1b[<0;20;%dM", "\x1b[<0;20;%dm", "\x1b[<0;20;%dM", "\x1b[<0;20;%dm"}) {
      char seq[32];
      std::snprintf(seq, sizeof seq, sgr, row + 1);
      clicks += seq;
    }
    tmux.run(std::string("send-keys -t fm -l ") + xb::testing::quoted(clicks));
    xb::testing::poll_until([&] { return lines_of(result).size() >= 3; }, 10);
  }
  const std::vector<std::string> lines = lines_of(result);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "chosen " + (tree / "Alfa" / "inner").string());
  EXPECT_EQ(lines[1], "chosen " + (tree / "z.txt").string());
  EXPECT_EQ(lines[2], "exit 0");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ui
