// End to end on a real terminal: a small program started in a detached tmux
// pane of 80x25 shows code-page 852 box characters as their Unicode glyphs,
// changes colours and answers keys. The program is this test binary itself,
// running the disabled TerminalDemo test.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "support/test_runtime.h"
#include "xbase/registry.h"
#include "xbase/term/term.h"
#include "xbase/term/terminal_session.h"

namespace xb {
namespace {

namespace fs = std::filesystem;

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

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class Tmux {
 public:
  explicit Tmux(const fs::path& dir) : socket_("varmolt-term-" + std::to_string(::getpid())), config_(dir / "tmux.conf") {
    std::ofstream(config_) << "set -g default-terminal screen\nset -g remain-on-exit on\nset -g history-limit 0\n";
  }
  ~Tmux() { run("kill-server"); }

  // Runs a tmux command; gives its standard output.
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
  std::string screen(bool escapes = false) { return run(std::string("capture-pane -p ") + (escapes ? "-e " : "") + "-t demo"); }
  // Polls the pane until the text shows, for up to ten seconds.
  bool wait_for(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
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

TEST(TerminalProgram, ShowsBoxCharactersAndAnswersKeysUnderTmux) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const fs::path dir = fs::temp_directory_path() / ("term_program_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path result = dir / "result.txt";
  {
    Tmux tmux(dir);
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(result) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  std::ifstream in(result);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "exit 0");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace xb
