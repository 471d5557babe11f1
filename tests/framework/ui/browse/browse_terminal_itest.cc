// The browse window on a real terminal: this test binary, started in a
// tmux pane of 80x25, runs a browse over the codes table; keys sent to the
// pane type a filter, count the records, move, drag the window and end it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "browse_support.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/mouse.h"
#include "framework/ui/palette.h"
#include "framework/ui/ui_support.h"
#include "support/test_runtime.h"
#include "support/tmux_pane.h"
#include "xbase/compile.h"
#include "xbase/term/terminal_session.h"

namespace ui::browse {
namespace {

namespace fs = std::filesystem;
using xb::Value;
using xb::testing::quoted;

TEST(BrowseTerminal, DISABLED_Program) {
  const char* result = std::getenv("VARMOLT_BROWSE_DEMO");
  if (!result) GTEST_SKIP() << "started by BrowseTerminal.TypedFilterUnderTmux only";
  ui::testing::register_framework_once();
  xb::testing::TestRuntime t;
  t.runtime.set_clock(std::make_unique<xb::RealClock>());
  xb::TerminalSession session(t.runtime);
  int code = session.open(std::cerr);
  Value answer;
  if (code == 0) {
    code = session.run([&answer] {
      H_MSTART();
      xb::rt().settings.event_mask = 239;
      xb::testing::TempDir dir;
      testing::codes_table(dir);
      testing::load_colours(dir);
      const Value code_column = xb::eval_text("H_NEWFCOLUMN('Cod ', {|| CODE}, '', '', {|v, t| H_FDOT(v, t)}, '', 1)");
      const Value name_column =
          xb::eval_text("H_NEWFCOLUMN('NAME                ', {|| NAME}, , , {|v, t| H_FNAME(v, t)})");
      const Value w = H_NEWFILEWINDOW("", Value(2), Value(), Value(), Value(), Value("CODURI"), Value(),
                                      make_record({code_column, name_column}), Value());
      answer = H_POPUPWINDOW(w, Value());
      return 0;
    }, std::cerr);
  }
  session.close();
  std::ofstream(result) << "exit " << code << " " << (answer.logical_or(true) ? "true" : "false") << "\n";
}

TEST(BrowseTerminal, TypedFilterUnderTmux) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const fs::path dir = fs::temp_directory_path() / ("browse_terminal_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path result = dir / "result.txt";
  {
    xb::testing::TmuxPane tmux(dir, "browse");
    const std::string program = "env -u TMUX LC_ALL=C.UTF-8 VARMOLT_BROWSE_DEMO=" + quoted(result.string()) + " " +
                                quoted(fs::read_symlink("/proc/self/exe").string()) +
                                " --gtest_filter=BrowseTerminal.DISABLED_Program --gtest_also_run_disabled_tests";
    tmux.run("new-session -d -x 80 -y 25 -s browse " + quoted(program));
    ASSERT_TRUE(tmux.wait_for("NUME 1013")) << tmux.screen();
    EXPECT_NE(tmux.screen().find("CODURI"), std::string::npos) << tmux.screen();
    const auto absent = [&tmux](const char* text) {
      return xb::testing::poll_until([&] { return tmux.screen().find(text) == std::string::npos; }, 10);
    };
    tmux.run("send-keys -t browse 2");
    EXPECT_TRUE(absent("NUME 1001")) << tmux.screen();
    EXPECT_TRUE(tmux.wait_for("NUME 2013")) << tmux.screen();
    tmux.run("send-keys -t browse 0 1 5");
    EXPECT_TRUE(absent("NUME 2001")) << tmux.screen();
    EXPECT_NE(tmux.screen().find("NUME 2015"), std::string::npos) << tmux.screen();
    tmux.run("send-keys -t browse BSpace BSpace BSpace BSpace");
    EXPECT_TRUE(tmux.wait_for("NUME 1001")) << tmux.screen();
    tmux.run("send-keys -t browse C-Right r e");
    EXPECT_TRUE(absent("NUME")) << tmux.screen();  // nothing contains "RE"
    EXPECT_TRUE(tmux.wait_for("RE")) << tmux.screen();
    // The mouse: a press on the code's filter cell makes it current, the
    // bottom bar's ">|" goes to the last line, its "Esc" ends the browse.
    const auto click = [&tmux](int row, int col) {
      for (const char* sgr : {"\x1b[<0;%d;%dM", "\x1b[<0;%d;%dm"}) {
        char seq[32];
        std::snprintf(seq, sizeof seq, sgr, col + 1, row + 1);
        tmux.run(std::string("send-keys -t browse -l ") + quoted(seq));
      }
    };
    const auto bar_column = [&tmux](const std::string& label) {
      const std::string screen = tmux.screen();
      const std::size_t last = screen.rfind('\n', screen.size() - 2);
      const std::size_t at = screen.find(label, last + 1);
      return at == std::string::npos ? -1 : static_cast<int>(at - last - 1);
    };
    tmux.run("send-keys -t browse BSpace BSpace");
    EXPECT_TRUE(tmux.wait_for("NUME 1001")) << tmux.screen();
    click(21, 29);
    tmux.run("send-keys -t browse 2");
    EXPECT_TRUE(absent("NUME 1012")) << tmux.screen();  // typed into NAME, 1012 would stay
    EXPECT_TRUE(tmux.wait_for("NUME 2013")) << tmux.screen();
    // Ctrl T counts the codes beginning with "2"; a key takes the window off.
    const std::string before_count = tmux.screen();
    tmux.run("send-keys -t browse C-t");
    ASSERT_TRUE(tmux.wait_for("Numar articole selectate:")) << tmux.screen();
    EXPECT_NE(tmux.screen().find("\xe2\x94\x82Numar articole selectate:          15"), std::string::npos)
        << tmux.screen();  // inside its frame
    tmux.run("send-keys -t browse Space");
    EXPECT_TRUE(xb::testing::poll_until([&] { return tmux.screen() == before_count; }, 10)) << tmux.screen();
    // Ctrl N (repaints not broken off) on and off again; the moves go on.
    tmux.run("send-keys -t browse C-n End");
    EXPECT_TRUE(tmux.wait_for("NUME 2015")) << tmux.screen();
    tmux.run("send-keys -t browse C-n Home");
    EXPECT_TRUE(tmux.wait_for("NUME 2001")) << tmux.screen();
    // The window dragged by its top border two rows up and ten columns left.
    const auto row_of = [&tmux](const char* text) {
      const std::string screen = tmux.screen();
      const std::size_t at = screen.find(text);
      return at == std::string::npos ? -1 : static_cast<int>(std::count(screen.begin(), screen.begin() + at, '\n'));
    };
    EXPECT_EQ(row_of("CODURI"), 3) << tmux.screen();
    // Apart, as a hand does it: the button's state is the last one read.
    for (const char* sgr : {"\x1b[<0;41;3M", "\x1b[<32;31;1M", "\x1b[<0;31;1m"}) {
      tmux.run(std::string("send-keys -t browse -l ") + quoted(sgr));
      ::usleep(300000);
    }
    EXPECT_TRUE(xb::testing::poll_until([&] { return row_of("CODURI") == 1; }, 10)) << tmux.screen();
    ASSERT_GT(bar_column(">|"), 0) << tmux.screen();
    click(24, bar_column(">|"));
    EXPECT_TRUE(tmux.wait_for("NUME 2015")) << tmux.screen();
    ASSERT_GT(bar_column("Esc"), 0) << tmux.screen();
    click(24, bar_column("Esc"));
    xb::testing::poll_until([&] { return fs::exists(result) && fs::file_size(result) > 0; }, 10);
  }
  std::ifstream in(result);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "exit 0 false");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ui::browse
