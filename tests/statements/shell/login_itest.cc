// The login form on a real terminal, in a detached tmux pane of 80x25, on a
// demo directory made with a password: what is typed never shows, a wrong
// password says so, the third one ends the program with code 1, and the
// right one reaches the main menu.
#include <gtest/gtest.h>

#include <cstdlib>

#include "statements/shell/program_support.h"
#include "support/tmux_pane.h"
#include "xbase/table/table_fixtures.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using testing::quoted;

struct LoginRun {
  LoginRun(const xb::testing::TempDir& dir, const std::string& session)
      : tmux(dir.path, session), session(session), result(fs::path(dir.path) / (session + ".result")) {
    const std::string command = "env -u TMUX -u H_FIL0 -u VARMOLT_HEADLESS -u H_MOUSE LC_ALL=C.UTF-8 sh -c " +
                                quoted(quoted(testing::varmolt_binary()) + " " + quoted(dir.path + "/demo") +
                                       "; echo \"exit $?\" > " + quoted(result.string()));
    tmux.run("new-session -d -x 80 -y 25 -s " + session + " " + quoted(command));
  }
  void type(const std::string& text) { tmux.run("send-keys -t " + session + " -l " + quoted(text)); }
  void key(const std::string& name) { tmux.run("send-keys -t " + session + " " + name); }
  bool gone(const std::string& text) {
    return xb::testing::poll_until([&] { return tmux.screen().find(text) == std::string::npos; }, 10);
  }
  std::string exit_line() {
    xb::testing::poll_until([&] { return fs::exists(result); }, 10);
    return testing::read_file(result);
  }
  xb::testing::TmuxPane tmux;
  std::string session;
  fs::path result;
};

TEST(Login, ThePasswordFormOnTheTerminal) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  xb::testing::TempDir dir;
  ASSERT_EQ(std::system((quoted(testing::mkdemo_binary()) + " --password SECRET " + quoted(dir.path + "/demo") +
                         " > /dev/null 2>&1")
                            .c_str()),
            0);
  {
    LoginRun run(dir, "wrong");
    ASSERT_TRUE(run.tmux.wait_for("Introduceti parola:")) << run.tmux.screen();
    run.type("secre");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string typing = run.tmux.screen();
    EXPECT_EQ(typing.find("SECRE"), std::string::npos) << typing;
    EXPECT_EQ(typing.find("secre"), std::string::npos) << typing;
    // Each wrong try shows its message until a key.
    for (const char* again : {"nu", "nu", ""}) {
      run.key("Enter");
      ASSERT_TRUE(run.tmux.wait_for("Parola eronata !")) << run.tmux.screen();
      // The message sounds its signal and clears the type-ahead before it
      // waits: a key pressed meanwhile would be lost.
      std::this_thread::sleep_for(std::chrono::seconds(1));
      run.key("Space");
      ASSERT_TRUE(run.gone("Parola eronata !")) << run.tmux.screen();
      if (*again) run.type(again);
    }
    EXPECT_EQ(run.exit_line(), "exit 1\n") << run.tmux.screen();
  }
  {
    LoginRun run(dir, "right");
    ASSERT_TRUE(run.tmux.wait_for("Introduceti parola:")) << run.tmux.screen();
    run.type("secret");
    run.key("Enter");
    ASSERT_TRUE(run.tmux.wait_for("Operatii curente", 20)) << run.tmux.screen();
    run.key("Escape");
    ASSERT_TRUE(run.tmux.wait_for("Sfirsit program ?")) << run.tmux.screen();
    run.key("Enter");
    EXPECT_EQ(run.exit_line(), "exit 0\n") << run.tmux.screen();
  }
}

}  // namespace
}  // namespace shell
