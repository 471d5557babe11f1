// The text viewer on a real terminal: this test binary runs the disabled
// ViewerDemo test in a detached tmux pane of 80x25, which views a file of
// 5000 lines with H_VIEWFILE; real keys page to its end, search a word on its
// last line and leave with Enter, and the result is written to a file.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "framework/ui/mouse.h"
#include "framework/ui/register.h"
#include "print/viewer/text_window.h"
#include "support/test_runtime.h"
#include "support/tmux_pane.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "xbase/term/term.h"
#include "xbase/term/terminal_session.h"

namespace print::viewer {
namespace {

namespace fs = std::filesystem;
using xb::testing::quoted;

TEST(ViewerDemo, DISABLED_Program) {
  const char* result = std::getenv("VARMOLT_VIEW_RESULT");
  const char* file = std::getenv("VARMOLT_VIEW_FILE");
  if (!result || !file) GTEST_SKIP() << "started by ViewerUnderTmux only";
  ui::register_ui_functions(*xb::process_registry());
  xb::testing::TestRuntime t;
  t.runtime.set_clock(std::make_unique<xb::RealClock>());
  xb::TerminalSession session(t.runtime);
  std::ofstream out(result);
  int code = session.open(std::cerr);
  if (code == 0) {
    code = session.run(
        [&] {
          out << "viewed " << H_VIEWFILE(file, xb::Value("Jurnal"), xb::Value(120), xb::Value(60), "") << std::endl;
          return 0;
        },
        std::cerr);
  }
  session.close();
  out << "exit " << code << std::endl;
}

TEST(ViewerUnderTmux, PagesToTheEndAndSearches) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const fs::path dir = fs::temp_directory_path() / ("text_viewer_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "jurnal.txt";
  {
    std::ofstream f(file, std::ios::binary);
    for (int i = 1; i < 5000; ++i) f << "rindul " << i << "\r\n";
    f << "rindul 5000 TOTAL final\r\n";
  }
  const fs::path result = dir / "result.txt";
  {
    xb::testing::TmuxPane tmux(dir, "tv");
    const std::string program = "env -u TMUX LC_ALL=C.UTF-8 VARMOLT_VIEW_RESULT=" + quoted(result.string()) +
                                " VARMOLT_VIEW_FILE=" + quoted(file.string()) + " " +
                                quoted(fs::read_symlink("/proc/self/exe").string()) +
                                " --gtest_filter=ViewerDemo.DISABLED_Program --gtest_also_run_disabled_tests";
    tmux.run("new-session -d -x 80 -y 25 -s tv " + quoted(program));
    ASSERT_TRUE(tmux.wait_for("rindul 19")) << tmux.screen();
    EXPECT_NE(tmux.screen().find("Jurnal"), std::string::npos);

    tmux.run("send-keys -t tv C-NPage");
    ASSERT_TRUE(tmux.wait_for("rindul 5000 TOTAL final")) << tmux.screen();
    EXPECT_NE(tmux.screen().find("Pag:   84 Lin:   20"), std::string::npos) << tmux.screen();

    // Back to the top, then Ctrl Q finds the word on the last line.
    tmux.run("send-keys -t tv C-PPage");
    ASSERT_TRUE(tmux.wait_for("rindul 2 ")) << tmux.screen();
    tmux.run("send-keys -t tv C-q");
    ASSERT_TRUE(tmux.wait_for("Cautare text")) << tmux.screen();
    tmux.run("send-keys -t tv total Enter");
    ASSERT_TRUE(tmux.wait_for("rindul 5000 TOTAL final")) << tmux.screen();
    tmux.run("send-keys -t tv Enter");
    xb::testing::poll_until([&] { return fs::exists(result) && fs::file_size(result) > 12; }, 10);
  }
  std::ifstream in(result);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, "viewed 1");
  EXPECT_EQ(second, "exit 0");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace print::viewer
