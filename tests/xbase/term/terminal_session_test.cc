/*
 * Runs a small key-echoing program through a `TerminalSession` and checks exit codes, error text,
 * the clock in use and the dumped screen. Keys come from script files written to a scratch
 * directory, so the headless tests need no terminal. Each test builds its runtime before the
 * session that refers to it, then calls `open()`, and reads a dump only after `close()`.
 */
#include "xbase/term/terminal_session.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/test_runtime.h"
#include "xbase/registry.h"
#include "xbase/term/term.h"
#include "xbase/term/virtual_clock.h"

namespace xb {
namespace {

namespace fs = std::filesystem;

// The process id keeps parallel test processes apart, and the counter keeps directories within one
// process apart. Tests declare it before the session, so it is destroyed afterwards and the files
// outlast the session.
struct TempDir {
  TempDir() : path(fs::temp_directory_path() / ("term_session_" + std::to_string(::getpid()) + "_" + std::to_string(++count))) {
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string file(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(path / name, std::ios::binary) << text;
    return (path / name).string();
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path path;
  static inline int count = 0;
};

// A little program: shows each key's code on its own row until Esc.
int echo_keys() {
  call("DISPBOX", {Value(0), Value(0), Value(2), Value(20), Value(2)});
  // The box covers rows 0 to 2, so 3 is the first free row.
  int row = 3;
  for (;;) {
    const int k = static_cast<int>(call("INKEY", {Value(0)}).num());
    // Esc returns before anything is printed, so no "key 27" row appears in a dump.
    if (k == 27) return 0;
    call("DEVPOS", {Value(row++), Value(0)});
    call("DEVOUT", {Value("key " + std::to_string(k))});
  }
}

TEST(TerminalSession, HeadlessRunFromAKeyScriptLeavesTheFinalScreen) {
  TempDir dir;
  testing::TestRuntime t;
  TerminalOptions o;
  o.headless_script = dir.file("keys.txt", "F4\n\"a\"\nwait 2\nAlt+X\nEsc\n");
  o.dump_file = (dir.path / "screen.txt").string();
  std::ostringstream err;
  TerminalSession session(t.runtime);
  ASSERT_EQ(session.open(err, o), 0) << err.str();
  EXPECT_NE(dynamic_cast<VirtualClock*>(&rt().clock()), nullptr);
  const double start = rt().clock().monotonic();
  EXPECT_EQ(session.run(echo_keys, err), 0);
  EXPECT_DOUBLE_EQ(rt().clock().monotonic() - start, 2.0);  // the wait took no real time
  session.close();
  const std::string dump = dir.read("screen.txt");
  // Adding 8, the length of "key 301\n", keeps that row and cuts off the rows below. If the text
  // were absent, `npos + 8` would wrap to 7 and the comparison would fail.
  EXPECT_EQ(dump.substr(0, dump.find("key 301\n") + 8),
            "╔═══════════════════╗\n║                   ║\n╚═══════════════════╝\nkey -3\nkey 97\nkey 301\n");
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25);
  EXPECT_TRUE(err.str().empty());
}

TEST(TerminalSession, EndsAndFailuresGiveTheirExitCodes) {
  TempDir dir;
  {
    testing::TestRuntime t;
    TerminalOptions o;
    o.headless_script = dir.file("short.txt", "\"x\"\n");
    o.dump_file = (dir.path / "short.dump").string();
    std::ostringstream err;
    TerminalSession session(t.runtime);
    ASSERT_EQ(session.open(err, o), 0);
    // The script holds one key, so the program's second INKEY finds nothing left and the run ends
    // there.
    EXPECT_EQ(session.run(echo_keys, err), kExitScriptExhausted);
    EXPECT_NE(err.str().find("key script exhausted"), std::string::npos) << err.str();
    session.close();
    EXPECT_NE(dir.read("short.dump").find("key 120\n"), std::string::npos);
    EXPECT_EQ(session.run([] () -> int { throw ProgramEnd{3}; }, err), 3);
  }
  struct Case {
    TerminalOptions options;
    const char* message;
  } cases[] = {
      {{dir.file("bad.txt", "Enter\nclick 1\n"), "", "/dev/tty", false}, "bad.txt:2: expected a row and a column"},
      {{(dir.path / "missing.txt").string(), "", "/dev/tty", false}, "cannot read the key script"},
      {{"", "", (dir.path / "no-such-tty").string(), false}, "no terminal to run on"},
      {{"", "", "/dev/null", false}, "is not a terminal"},
  };
  for (const Case& c : cases) {
    testing::TestRuntime t;
    std::ostringstream err;
    TerminalSession session(t.runtime);
    // Script errors and terminal errors share this exit code; only the message tells them apart.
    // In "bad.txt:2" the 2 is the script line, where `click 1` lacks its column.
    EXPECT_EQ(session.open(err, c.options), kExitNoTerminal) << c.message;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
}

TEST(TerminalSession, HeadlessOnTheRealClockWhenAsked) {
  TempDir dir;
  testing::TestRuntime t;
  TerminalOptions o;
  o.headless_script = dir.file("keys.txt", "Esc\n");
  o.real_clock = true;
  std::ostringstream err;
  TerminalSession session(t.runtime);
  ASSERT_EQ(session.open(err, o), 0);
  EXPECT_NE(dynamic_cast<RealClock*>(&rt().clock()), nullptr);
  EXPECT_EQ(session.run(echo_keys, err), 0);
}

TEST(TerminalSession, BoxSdShowsBytesThroughCodePage437) {
  TempDir dir;
  testing::TestRuntime t;
  TerminalOptions o;
  o.headless_script = dir.file("k.txt", "");
  o.dump_file = (dir.path / "d.txt").string();
  o.box_sd = true;
  std::ostringstream err;
  TerminalSession session(t.runtime);
  ASSERT_EQ(session.open(err, o), 0);
  screen().put(0, 0, "\xC3\xC4\xC6\xB5\xD0\xD2", 0x07);
  session.close();
  // The row must equal the six glyphs exactly, so trailing blanks are not dumped.
  EXPECT_EQ(dir.read("d.txt").substr(0, dir.read("d.txt").find('\n')), "├─╞╡╨╥");
}

}  // namespace
}  // namespace xb
