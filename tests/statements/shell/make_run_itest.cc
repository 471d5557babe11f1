// `make run` as a new user types it, in a detached tmux pane of 80x25: the
// demo data directory is made when absent and VARMOLT shows its main menu
// on the real terminal; Esc and Da end it with code 0 and the console
// lines once the terminal is back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "statements/shell/program_support.h"
#include "support/tmux_pane.h"
#include "xbase/table/table_fixtures.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using testing::quoted;

// The source tree this build was made from.
std::string source_dir() {
  const std::string cache = testing::read_file(testing::build_dir() / "CMakeCache.txt");
  const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
  const std::size_t at = cache.find(key);
  if (at == std::string::npos) return {};
  return cache.substr(at + key.size(), cache.find('\n', at) - at - key.size());
}

TEST(MakeRun, MakesTheDemoDirectoryAndShowsTheMainMenuOnTheTerminal) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  if (std::system("make --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "make is not installed";
  const std::string source = source_dir();
  ASSERT_FALSE(source.empty());
  xb::testing::TempDir dir;
  const fs::path demo = fs::path(dir.path) / "demo";
  const fs::path result = fs::path(dir.path) / "result";
  {
    xb::testing::TmuxPane tmux(dir.path, "run");
    const std::string command = "env -u TMUX -u H_FIL0 -u VARMOLT_HEADLESS LC_ALL=C.UTF-8 sh -c " +
                                quoted("make -s -C " + quoted(source) + " run BUILD=" + quoted(testing::build_dir().string()) +
                                       " DEMO=" + quoted(demo.string()) + "; echo \"exit $?\" > " + quoted(result.string()));
    tmux.run("new-session -d -x 80 -y 25 -s run " + quoted(command));
    ASSERT_TRUE(tmux.wait_for("Operatii curente", 120)) << tmux.screen();
    const std::string menu = tmux.screen();
    for (const char* text : {"VARMOLT V 3.30", "Situatii si analize economico-financiare",
                             "│ Operatii curente │ Descriere situatii │ Cataloage │ Configurare │ Terminare │", "░░░░░░"}) {
      EXPECT_NE(menu.find(text), std::string::npos) << text << "\n" << menu;
    }
    EXPECT_TRUE(fs::exists(demo / "FILES.DBF"));

    tmux.run("send-keys -t run Right");
    EXPECT_TRUE(tmux.wait_for("Grupe de situatii", 10)) << tmux.screen();
    tmux.run("send-keys -t run Escape");
    ASSERT_TRUE(tmux.wait_for("Sfirsit program ?", 10)) << tmux.screen();
    tmux.run("send-keys -t run Enter");
    ASSERT_TRUE(tmux.wait_for("sfirsit :", 10)) << tmux.screen();
    const std::string end = tmux.screen();
    EXPECT_NE(end.find("VARMOLT V 3.30 inceput : "), std::string::npos) << end;
    xb::testing::poll_until([&] { return fs::exists(result); }, 10);
  }
  EXPECT_EQ(testing::read_file(result), "exit 0\n");
}

}  // namespace
}  // namespace shell
