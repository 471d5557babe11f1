// `make run` as a new user types it, in a detached tmux pane of 80x25: the
// demo data directory is made when absent and VARMOLT shows its main menu
// on the real terminal; Esc and Da end it with code 0 and the console
// lines once the terminal is back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "statements/shell/program_support.h"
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

class Tmux {
 public:
  explicit Tmux(const fs::path& dir) : socket_("varmolt-run-" + std::to_string(::getpid())), config_(dir / "tmux.conf") {
    std::ofstream(config_) << "set -g default-terminal screen\nset -g remain-on-exit on\nset -g history-limit 0\n";
  }
  ~Tmux() { run("kill-server"); }

  std::string run(const std::string& args) {
    const std::string cmd = "env -u TMUX LC_ALL=C.UTF-8 tmux -u -L " + socket_ + " -f " + quoted(config_.string()) + " " +
                            args + " 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      ::pclose(p);
    }
    return out;
  }
  std::string screen() { return run("capture-pane -p -t run"); }
  bool wait_for(const std::string& text, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
  fs::path config_;
};

TEST(MakeRun, MakesTheDemoDirectoryAndShowsTheMainMenuOnTheTerminal) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  if (std::system("make --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "make is not installed";
  const std::string source = source_dir();
  ASSERT_FALSE(source.empty());
  xb::testing::TempDir dir;
  const fs::path demo = fs::path(dir.path) / "demo";
  const fs::path result = fs::path(dir.path) / "result";
  {
    Tmux tmux(dir.path);
    const std::string command = "env -u TMUX -u H_FIL0 -u VARMOLT_HEADLESS LC_ALL=C.UTF-8 sh -c " +
                                quoted("make -s -C " + quoted(source) + " run BUILD=" + quoted(testing::build_dir().string()) +
                                       " DEMO=" + quoted(demo.string()) + "; echo \"exit $?\" > " + quoted(result.string()));
    tmux.run("new-session -d -x 80 -y 25 -s run " + quoted(command));
    ASSERT_TRUE(tmux.wait_for("Operatii curente", 120)) << tmux.screen();
    const std::string menu = tmux.screen();
    for (const char* text : {"VARMOLT V 3.30", "Situatii si analize economico-financiare",
                             "│ Operatii curente │ Descriere situatii │ Configurare │ Terminare │", "░░░░░░"}) {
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(result) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  EXPECT_EQ(testing::read_file(result), "exit 0\n");
}

}  // namespace
}  // namespace shell
