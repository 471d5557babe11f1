// VARMOLT on a real terminal in a detached tmux pane, as a new user meets
// it: frames in a locale that cannot encode them, terminals it cannot run
// on, and the end asked for from outside (SIGTERM, SIGHUP, the terminal
// closed).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>

#include "statements/shell/program_support.h"
#include "support/tmux_pane.h"
#include "xbase/table/table_fixtures.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using testing::quoted;

bool have_tmux() { return std::system("tmux -V > /dev/null 2>&1") == 0; }

struct ShellTerminalDemo {
  ShellTerminalDemo() { ready = testing::make_demo(dir()); }
  fs::path dir() const { return fs::path(root.path) / "demo"; }
  fs::path file(const char* name) const { return fs::path(root.path) / name; }
  xb::testing::TempDir root;
  bool ready = false;
};

// The program started by `sh -c`, with the environment of a new user.
std::string program_command(const std::string& env, const std::string& shell_text) {
  return "env -u TMUX -u H_FIL0 -u VARMOLT_HEADLESS -u STATION " + env + " sh -c " + quoted(shell_text);
}

// A pane captured with its escapes, as it shows: the alternate character
// set (between SO and SI) drawn as the lines it stands for, colours dropped.
std::string drawn(const std::string& captured) {
  static const std::map<char, const char*> lines = {
      {'l', "┌"}, {'k', "┐"}, {'m', "└"}, {'j', "┘"}, {'q', "─"}, {'x', "│"}, {'t', "├"},
      {'u', "┤"}, {'w', "┬"}, {'v', "┴"}, {'n', "┼"}, {'a', "░"}, {'0', "█"}};
  std::string out;
  bool alternate = false;
  for (std::size_t i = 0; i < captured.size(); ++i) {
    const char c = captured[i];
    if (c == '\x0E' || c == '\x0F') {
      alternate = c == '\x0E';
    } else if (c == '\x1B' && i + 1 < captured.size() && captured[i + 1] == '[') {
      i += 2;
      while (i < captured.size() && !std::isalpha(static_cast<unsigned char>(captured[i]))) ++i;
    } else if (const auto it = lines.find(c); alternate && it != lines.end()) {
      out += it->second;
    } else {
      out += c;
    }
  }
  return out;
}

// The main menu with the first pull-down dropped, in the given locale.
std::string menu_screen(const ShellTerminalDemo& demo, const std::string& locale) {
  xb::testing::TmuxPane tmux(demo.root.path, "frames");
  tmux.run("new-session -d -x 80 -y 25 -s frames " +
           quoted(program_command("LC_ALL=" + locale, quoted(testing::varmolt_binary()) + " " +
                                                          quoted(demo.dir().string()) + " > /dev/null")));
  if (!tmux.wait_for("Terminare", 20)) return "no menu:\n" + tmux.screen();
  tmux.run("send-keys -t frames Right");
  if (!tmux.wait_for("Grupe de situatii", 10)) return "no pull-down:\n" + tmux.screen();
  const std::string screen = drawn(tmux.screen(true));
  tmux.run("send-keys -t frames Escape");
  tmux.wait_for("Sfirsit program ?", 10);
  tmux.run("send-keys -t frames Enter");
  return screen;
}

TEST(Terminal, FramesShowThroughTheAlternateCharacterSetOutsideUtf8) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  ShellTerminalDemo demo;
  ASSERT_TRUE(demo.ready);
  const std::string utf8 = menu_screen(demo, "C.UTF-8");
  const std::string plain = menu_screen(demo, "C");
  for (const char* text : {"┌", "─", "│", "┤", "░░░░", "Grupe de situatii"}) {
    EXPECT_NE(utf8.find(text), std::string::npos) << text << "\n" << utf8;
  }
  EXPECT_EQ(plain, utf8);
}

TEST(Terminal, ATerminalItCannotRunOnGetsAMessageAndCodeOne) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  ShellTerminalDemo demo;
  ASSERT_TRUE(demo.ready);
  struct Case {
    const char* what;
    const char* size;
    const char* env;
    const char* message;
  };
  const Case cases[] = {
      {"dumb", "-x 80 -y 25", "TERM=dumb", "VARMOLT: Terminalul 'dumb' nu poate pozitiona cursorul"},
      {"small", "-x 60 -y 20", "",
       "VARMOLT: Fereastra terminalului are 60 coloane si 20 rinduri: trebuie sa aiba cel putin 80 de coloane si 25 "
       "de rinduri !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path err = demo.file("err"), result = demo.file("result");
    fs::remove(result);
    xb::testing::TmuxPane tmux(demo.root.path, c.what);
    const std::string run = quoted(testing::varmolt_binary()) + " " + quoted(demo.dir().string()) + " 2> " +
                            quoted(err.string()) + "; echo \"exit $?\" > " + quoted(result.string());
    tmux.run(std::string("new-session -d ") + c.size + " -s " + c.what + " " +
             quoted(program_command(std::string("LC_ALL=C.UTF-8 ") + c.env, run)));
    ASSERT_TRUE(xb::testing::poll_until([&] { return testing::read_file(result).size() > 5; }, 20)) << tmux.screen();
    EXPECT_EQ(testing::read_file(result), "exit 1\n");
    EXPECT_EQ(testing::read_file(err).rfind(c.message, 0), 0u) << testing::read_file(err);
  }
}

TEST(Terminal, SigtermSighupAndAClosedTerminalEndInOrder) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  ShellTerminalDemo demo;
  ASSERT_TRUE(demo.ready);
  struct Case {
    const char* what;
    const char* how;  // a tmux command, or a signal for kill
    const char* code;  // the exit code, or nullptr when the shell dies too
  };
  const Case cases[] = {
      {"term", "TERM", "exit 143\n"},
      {"hup", "HUP", "exit 129\n"},
      {"closed", "kill-session -t closed", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path out = demo.file("out"), pid = demo.file("pid"), result = demo.file("result");
    for (const fs::path& p : {out, pid, result}) fs::remove(p);
    xb::testing::TmuxPane tmux(demo.root.path, c.what);
    const std::string run = quoted(testing::varmolt_binary()) + " " + quoted(demo.dir().string()) + " > " +
                            quoted(out.string()) + " & echo $! > " + quoted(pid.string()) + "; wait $!; echo \"exit $?\" > " +
                            quoted(result.string());
    tmux.run(std::string("new-session -d -x 80 -y 25 -s ") + c.what + " " + quoted(program_command("LC_ALL=C.UTF-8", run)));
    ASSERT_TRUE(tmux.wait_for("Terminare", 20)) << tmux.screen();
    if (c.code) {
      ASSERT_EQ(std::system(("kill -" + std::string(c.how) + " $(cat " + quoted(pid.string()) + ")").c_str()), 0);
      ASSERT_TRUE(xb::testing::poll_until([&] { return testing::read_file(result).size() > 5; }, 20)) << tmux.screen();
      EXPECT_EQ(testing::read_file(result), c.code);
      // The terminal is back: the shell's pane no longer shows the menu.
      EXPECT_EQ(tmux.screen().find("Terminare"), std::string::npos) << tmux.screen();
    } else {
      tmux.run(c.how);
    }
    ASSERT_TRUE(xb::testing::poll_until([&] { return testing::read_file(out).find("sfirsit") != std::string::npos; }, 20));
    EXPECT_EQ(testing::without_times(testing::read_file(out)), testing::failed_end());
  }
}

}  // namespace
}  // namespace shell
