// The curses terminal on a pseudo-terminal: mouse and key decoding from the
// bytes an xterm sends, UTF-8 box characters and colours in what it draws,
// sizes, and the terminal put back on every way out.
#include "xbase/term/curses_terminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "support/test_runtime.h"
#include "xbase/registry.h"
#include "xbase/term/term.h"
#include "xbase/term/terminal_session.h"
#include "xbase/term/termination.h"

namespace xb {
namespace {

// A pseudo-terminal whose master side is read all the time, so the drawing
// side never blocks; what was drawn collects in output().
class Pty {
 public:
  explicit Pty(int rows = 25, int cols = 80) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    char name[256];
    if (::openpty(&master_, &slave_, name, nullptr, &ws) != 0) throw std::runtime_error("openpty failed");
    name_ = name;
    reader_ = std::thread([this] {
      char buf[4096];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) return;
        std::lock_guard<std::mutex> lock(mutex_);
        output_.append(buf, static_cast<std::size_t>(n));
      }
    });
  }
  ~Pty() {
    hang_up();
    ::close(slave_);
  }
  // Closes the master side: the terminal is gone for whoever uses the slave.
  void hang_up() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  const std::string& name() const { return name_; }
  void type(std::string_view bytes) { [[maybe_unused]] auto n = ::write(master_, bytes.data(), bytes.size()); }
  void resize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(master_, TIOCSWINSZ, &ws);
  }
  std::string output() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }
  // Waits up to two seconds for a text to appear in the output.
  bool wait_for(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
      if (output().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string name_;
  std::mutex mutex_;
  std::string output_;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

// A test runtime with the real clock and the terminal type xterm.
struct RealConsole {
  RealConsole() {
    ::setenv("TERM", "xterm", 1);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    t.runtime.set_clock(std::make_unique<RealClock>());
  }
  testing::TestRuntime t;
};

std::unique_ptr<CursesTerminal> open_on(const Pty& pty) {
  std::string error;
  auto c = CursesTerminal::open(pty.name(), error);
  EXPECT_NE(c, nullptr) << error;
  return c;
}

TEST(CursesTerminal, MouseAndKeysDecodedFromXtermBytes) {
  RealConsole console;
  Pty pty;
  term().set_terminal(open_on(pty));
  rt().settings.event_mask = 255;
  pty.type("\x1B[<0;21;11M\x1B[<0;21;11m\x1B[<0;21;11M\x1B[<0;21;11m");  // a double click at row 10, col 20
  pty.type("\x1B[<64;5;5M\x1B[<65;5;5M\x1B[<2;3;4M\x1B[<2;3;4m\x1B[<35;40;12M");
  pty.type("\x1BOP\x1B[15;2~\x1B[1;5D\x1BxA\xC4\x83\r");
  std::vector<int> got;
  for (int i = 0; i < 16; ++i) got.push_back(keyboard().inkey(2.0));
  const std::vector<int> expected = {1002, 1003, 1006, 1003, 1014, 1015, 1004, 1005, 1001, 28, -14, 26, 301, 'A', 0xC7, 13};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(keyboard().mouse_row(), 11);
  EXPECT_EQ(keyboard().mouse_col(), 39);
  EXPECT_TRUE(term().terminal().has_mouse());
  // Unknown sequences and a lone Esc.
  pty.type("\x1B[99;99X\x1B[?25$y\x1B");
  EXPECT_EQ(keyboard().inkey(2.0), 27);
  EXPECT_EQ(keyboard().inkey(0.1), 0);
}

TEST(CursesTerminal, DrawsCodePage852AsUtf8WithColours) {
  RealConsole console;
  Pty pty;
  term().set_terminal(open_on(pty));
  call("SETCOLOR", {Value("W+/B")});
  call("DISPBOX", {Value(1), Value(1), Value(5), Value(30), Value(2)});
  call("DEVPOS", {Value(1), Value(10)});
  call("DEVOUT", {Value(" \xDD" "ar\xC7 ")});  // " Ţară " in 852
  screen().put(3, 3, "\x18\x19\xB0", 0x4E);
  call("INKEY", {Value(0.05)});  // shows the screen
  EXPECT_TRUE(pty.wait_for("╔")) << pty.output();
  const std::string out = pty.output();
  for (const char* s : {"╗", "╚", "╝", "║", "═", "Ţară", "↑↓░"}) EXPECT_NE(out.find(s), std::string::npos) << s << ::testing::PrintToString(out);
  EXPECT_NE(out.find("44m"), std::string::npos);  // a blue background
  EXPECT_NE(out.find("41m"), std::string::npos);  // a red one
  EXPECT_NE(out.find("\x1B[?1006h"), std::string::npos);  // SGR mouse reports asked for
}

TEST(CursesTerminal, OutsideUtf8FramesUseTheAlternateCharacterSet) {
  RealConsole console;
  std::setlocale(LC_CTYPE, "C");
  Pty pty;
  term().set_terminal(open_on(pty));
  call("DISPBOX", {Value(1), Value(1), Value(5), Value(30), Value(1)});
  screen().put(3, 3, "\xB0\xDB\xC5", 0x07);
  screen().put(4, 3, "\xC7", 0x07);  // a letter the locale cannot write
  call("INKEY", {Value(0.05)});
  EXPECT_TRUE(pty.wait_for("mq")) << ::testing::PrintToString(pty.output());
  const std::string out = pty.output();
  EXPECT_NE(out.find("\x1B(0"), std::string::npos) << ::testing::PrintToString(out);  // the set switched in
  // Without the colours and the switches of set: the corner and line, and
  // shade, block (xterm has none in its set: curses writes "#") and cross.
  const std::string text = std::regex_replace(out, std::regex("\x1B(\\[[0-9;]*m|\\([0B])"), "");
  for (const char* s : {"lq", "a#n", "mq"}) EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << ::testing::PrintToString(text);
  EXPECT_NE(out.find('?'), std::string::npos);
  for (const char* s : {"┌", "─", "░", "\xC4", "\xB0"}) EXPECT_EQ(out.find(s), std::string::npos) << s;
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

TEST(CursesTerminal, ATerminalTooSmallOrWithoutCursorAddressingIsRefused) {
  RealConsole console;
  struct Case {
    const char* term;
    int rows, cols;
    const char* message;
  } cases[] = {
      {"xterm", 20, 60, "Fereastra terminalului are 60 coloane si 20 rinduri: trebuie sa aiba cel putin 80 de coloane si 25 de rinduri !"},
      {"xterm", 24, 80, "Fereastra terminalului are 80 coloane si 24 rinduri"},
      {"dumb", 25, 80, "Terminalul 'dumb' nu poate pozitiona cursorul"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ::setenv("TERM", c.term, 1);
    Pty pty(c.rows, c.cols);
    std::string error;
    bool unsuitable = false;
    EXPECT_EQ(CursesTerminal::open(pty.name(), error, unsuitable), nullptr);
    EXPECT_TRUE(unsuitable);
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    // Nothing is left behind: a good terminal opens afterwards.
    ::setenv("TERM", "xterm", 1);
    Pty good;
    EXPECT_NE(CursesTerminal::open(good.name(), error, unsuitable), nullptr) << error;
  }
}

TEST(CursesTerminal, ResizedTerminalsKeepAClassicScreen) {
  RealConsole console;
  Pty pty(25, 80);
  auto c = open_on(pty);
  EXPECT_EQ(c->rows(), 25);
  EXPECT_EQ(c->cols(), 80);
  term().set_terminal(std::move(c));
  EXPECT_EQ(screen().rows(), 25);
  call("DISPBOX", {Value(0), Value(0), Value(24), Value(79), Value(1)});
  call("INKEY", {Value(0.05)});
  pty.resize(10, 40);  // smaller after the start: the top-left part shows
  call("INKEY", {Value(0.05)});
  pty.resize(30, 100);
  pty.type("\x1B[A");
  EXPECT_EQ(keyboard().inkey(2.0), 5);
  EXPECT_EQ(screen().rows(), 25);  // the program's screen stays as it was laid out
  pty.resize(5, 5);
  call("DISPOUT", {Value(std::string(2000, 'x'))});
  EXPECT_EQ(keyboard().inkey(0.05), 0);
}

TEST(CursesTerminal, HangUpEndsTheProgramThroughItsHandler) {
  RealConsole console;
  Pty pty;
  term().set_terminal(open_on(pty));
  int seen = 0;
  rt().state<TerminationHandler>().end = [&seen](int signal) {
    seen = signal;
    throw ProgramEnd{7};
  };
  pty.hang_up();
  try {
    keyboard().inkey(1.0);
    ADD_FAILURE() << "the wait went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 7);
  }
  EXPECT_EQ(seen, SIGHUP);
}

TEST(CursesTerminal, PutBackAfterProgramEndAndOnAFatalSignal) {
  ::setenv("TERM", "xterm", 1);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  {
    testing::TestRuntime t;
    Pty pty;
    TerminalOptions o;
    o.device = pty.name();
    std::ostringstream err;
    TerminalSession session(t.runtime);
    ASSERT_EQ(session.open(err, o), 0) << err.str();
    EXPECT_EQ(session.run([] () -> int { throw ProgramEnd{2}; }, err), 2);
    session.close();
    EXPECT_TRUE(pty.wait_for("\x1B[?1049l")) << pty.output();  // the normal screen is back
    const std::string out = pty.output();
    EXPECT_GT(out.rfind("\x1B[?1000l"), out.rfind("\x1B[?1000h"));
  }
  // A child that dies of a signal while the terminal is open.
  Pty pty;
  const pid_t child = ::fork();
  if (child == 0) {
    std::string error;
    auto c = CursesTerminal::open(pty.name(), error);
    if (!c) ::_exit(3);
    ::raise(SIGSEGV);
    ::_exit(4);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_TRUE(pty.wait_for("\x1B[?1049l")) << pty.output();
  const std::string out = pty.output();
  EXPECT_GT(out.rfind("\x1B[?1000l"), out.rfind("\x1B[?1000h"));
}

}  // namespace
}  // namespace xb
