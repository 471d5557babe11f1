/*
 * Drives the printer device against real files, pipes and port commands and compares the bytes
 * that arrive. The tests get the device from printer(), open it on a target, move and write, then
 * close it before reading the result back. The errors it raises go to a scripted error block that
 * records them and answers whether to retry. Port commands are set for the whole program, so a
 * test that sets one clears it again.
 */
#include "xbase/io/printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "io_fixture.h"
#include "xbase/error.h"
#include "xbase/io/settings.h"
#include "xbase/term/output.h"

namespace xb::io {
namespace {

using testing::IoTest;
using Printer = IoTest;

TEST_F(Printer, MovesWithLineEndsFormFeedsAndBlanksAndCountsEveryByte) {
  PrinterDevice& p = printer();
  ASSERT_TRUE(p.open(path("out.prn")));
  p.pos(0, 3);
  p.out("ab");
  // Three blanks, "ab" and these two bytes make column 7. The literal is in two pieces because E
  // is a hex digit and would otherwise be read as part of \x1B.
  p.raw("\x1B" "E");  // an escape sequence takes columns too
  EXPECT_EQ(p.pcol(), 7);
  p.pos(2, 1);   // later row: CR LF per row, then blanks
  p.out("x");
  p.pos(2, 0);   // same row, earlier column: CR
  p.out("y");
  // Row 2 lies below row 1, so a new page starts at row 0: one CR LF reaches row 1, two blanks
  // reach column 2, and "z" leaves the column at 3.
  p.pos(1, 2);   // earlier row: form feed, then CR LF per row
  p.out("z");
  EXPECT_EQ(p.prow(), 1);
  EXPECT_EQ(p.pcol(), 3);
  p.eject();
  EXPECT_EQ(p.prow(), 0);
  EXPECT_EQ(p.pcol(), 0);
  // Changes the counters and sends nothing: the expected bytes below end with the form feed of
  // eject().
  p.setprc(5, 9);
  EXPECT_EQ(p.prow(), 5);
  EXPECT_EQ(p.pcol(), 9);
  EXPECT_EQ(p.close(), 0);
  EXPECT_EQ(contents("out.prn"), "   ab\x1B" "E\r\n\r\n x\ry\f\r\n  z\f");
}

TEST_F(Printer, MarginShiftsEveryColumnAndDevOutReachesTheDevice) {
  rt().settings.margin = 4;
  Value name(path("m.prn"));
  set_value(kSetPrintfile, &name);
  rt().settings.device = "PRINTER";
  // Row 1 costs one CR LF, and column 2 plus the margin of 4 makes six blanks before "hi".
  say(1, 2, Value("hi"), "", "");
  set_print_file("", false);
  EXPECT_EQ(contents("m.prn"), "\r\n      hi");
}

TEST_F(Printer, OpeningReplacesOrAppendsAndClosesThePreviousOne) {
  make_file("a.prn", "old");
  PrinterDevice& p = printer();
  // The second argument asks to append, so "old" stays in front; the later open of the same name
  // without it drops "old+more".
  ASSERT_TRUE(p.open(path("a.prn"), true));
  p.out("+more");
  ASSERT_TRUE(p.open(path("b.prn")));  // closes a.prn
  EXPECT_EQ(contents("a.prn"), "old+more");
  p.out("b");
  ASSERT_TRUE(p.open(path("a.prn")));
  p.out("new");
  p.close();
  EXPECT_EQ(contents("a.prn"), "new");
  EXPECT_EQ(contents("b.prn"), "b");
}

// A file replaced is written beside under a temporary name: until the
// device closes, the name asked for keeps the old list whole; afterwards it
// holds the new one and nothing else is left in the directory.
TEST_F(Printer, AReplacedFileAppearsWholeWhenClosed) {
  make_file("c.prn", "old list");
  PrinterDevice& p = printer();
  ASSERT_TRUE(p.open(path("c.prn")));
  p.out(std::string(300 * 1024, 'n'));  // past a block: written meanwhile
  // Even an explicit flush leaves the old contents under the name asked for.
  p.flush();
  EXPECT_EQ(contents("c.prn"), "old list");
  EXPECT_EQ(p.close(), 0);
  EXPECT_EQ(contents("c.prn"), std::string(300 * 1024, 'n'));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path(""))) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"c.prn"});
}

TEST_F(Printer, NulInAnyCaseWritesNothingButCounts) {
  for (const char* name : {"NUL", "nul", " Nul "}) {
    PrinterDevice& p = printer();
    ASSERT_TRUE(p.open(name));
    EXPECT_TRUE(p.is_null());
    p.out("abc");
    // The column is 3 in each of the three rounds, so the count starts again from 0 between one
    // open and the next; carried over, it would be 6 in the second.
    EXPECT_EQ(p.pcol(), 3);
    p.close();
  }
  EXPECT_FALSE(exists("NUL"));
  EXPECT_FALSE(exists("nul"));
}

TEST_F(Printer, APipeRunsTheCommandAndKeepsItsExitStatus) {
  PrinterDevice& p = printer();
  ASSERT_TRUE(p.open("|cat > '" + path("piped.txt") + "'"));
  p.out("line\r\n");
  // close() gives the command's exit status, so the command has ended by then and its file can be
  // read.
  EXPECT_EQ(p.close(), 0);
  EXPECT_EQ(contents("piped.txt"), "line\r\n");
  // cat reads the input to its end before the shell exits with 3, so the status comes from the
  // command and not from a broken pipe.
  ASSERT_TRUE(p.open("|cat >/dev/null; exit 3"));
  p.out("x");
  EXPECT_EQ(p.close(), 3);
  EXPECT_EQ(p.last_exit_status(), 3);
}

TEST_F(Printer, PortsGoThroughThePlatformCommand) {
  // A port is PRN, or LPT with one digit from 1 to 9, in either case, and the whole name must
  // match: "PRN.TXT" is an ordinary file.
  EXPECT_TRUE(is_port_name("prn"));
  EXPECT_TRUE(is_port_name("LPT1"));
  EXPECT_TRUE(is_port_name("lpt9"));
  EXPECT_FALSE(is_port_name("LPT0"));
  EXPECT_FALSE(is_port_name("LPT10"));
  EXPECT_FALSE(is_port_name("PRN.TXT"));
  std::string asked;
  // The callback is given the port in upper case ("lpt2" arrives as "LPT2") and returns the shell
  // command that will read the printed bytes.
  set_port_command([&](const std::string& port) {
    asked = port;
    return "cat > '" + path("port.out") + "'";
  });
  PrinterDevice& p = printer();
  ASSERT_TRUE(p.open("lpt2"));
  p.out("to the port");
  p.close();
  // The callback holds a reference to the local `asked`, so it must be gone before this test
  // returns.
  set_port_command(nullptr);
  EXPECT_EQ(asked, "LPT2");
  EXPECT_EQ(contents("port.out"), "to the port");
}

// The program's own descriptor `fd` sent to a file while the capture lives.
class PrinterFdCapture {
 public:
  // Keeps a duplicate of the descriptor so that it can be put back later. Buffered stdio text is
  // flushed before the switch, or text written earlier would end up in the capture file.
  PrinterFdCapture(int fd, const std::string& file)
      : fd_(fd), saved_(::dup(fd)), to_(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)) {
    ::fflush(nullptr);
    ::dup2(to_, fd_);
  }
  ~PrinterFdCapture() { restore(); }
  // A copy would close the same descriptors a second time.
  PrinterFdCapture(const PrinterFdCapture&) = delete;
  PrinterFdCapture& operator=(const PrinterFdCapture&) = delete;
  void restore() {
    // A negative saved_ marks a capture already undone, so the destructor does nothing after an
    // explicit restore().
    if (saved_ < 0) return;
    ::fflush(nullptr);
    ::dup2(saved_, fd_);
    ::close(saved_);
    ::close(to_);
    saved_ = -1;
  }

 private:
  int fd_;
  int saved_;
  int to_;
};

// What a port's command says (lp's "request id is ...", an error) is kept
// for the program, never written over the full-screen display.
TEST_F(Printer, APipeCommandsOutputIsKeptNotShown) {
  set_port_command([](const std::string&) {
    return std::string("cat >/dev/null; echo 'request id is PDF-7 (0 file(s))'; echo 'lp: oops' >&2");
  });
  PrinterDevice& p = printer();
  {
    // The captures live in an inner block, so both descriptors are restored before the files are
    // read and before the checks below report anything.
    PrinterFdCapture out(1, path("stdout.txt"));
    PrinterFdCapture err(2, path("stderr.txt"));
    ASSERT_TRUE(p.open("LPT1"));
    p.out("x");
    EXPECT_EQ(p.close(), 0);
  }
  set_port_command(nullptr);
  EXPECT_EQ(contents("stdout.txt"), "");
  EXPECT_EQ(contents("stderr.txt"), "");
  // Standard output and standard error of the command land in one text, in the order written.
  EXPECT_EQ(p.last_output(), "request id is PDF-7 (0 file(s))\nlp: oops\n");
}

// The error block sees error 25 that may be retried; its answers decide.
class PrinterErrors : public IoTest {
 protected:
  // Sets an error block that copies each error into `seen` and returns the next scripted answer,
  // true meaning try again. Once the answers run out it returns false, which ends the retries.
  // asked_ is not reset here, so call this once per test.
  void answer(std::vector<bool> answers) {
    answers_ = std::move(answers);
    rt().error_block = Value(make_block([this](std::span<const Value> args) {
      const Error* e = error_of(args[0]);
      seen.push_back(*e);
      const bool again = asked_ < answers_.size() && answers_[asked_];
      ++asked_;
      return Value(again);
    }));
  }
  std::vector<Error> seen;

 private:
  std::vector<bool> answers_;
  std::size_t asked_ = 0;
};

TEST_F(PrinterErrors, AFileThatCannotBeCreatedIsPrinterErrorWithItsOsCode) {
  answer({true, false});  // Reluare once, then Abandon
  PrinterDevice& p = printer();
  EXPECT_FALSE(p.open(path("missing/dir/x.prn")));
  // The first failure is answered with true and tried again; the second gets false, and open()
  // gives up. Hence two errors for one call.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].gen_code, ErrorCode::Print);
  EXPECT_TRUE(seen[0].can_retry);
  EXPECT_EQ(seen[0].os_code, os_code::kFileNotFound);
  EXPECT_FALSE(p.is_open());
}

TEST_F(PrinterErrors, ACommandThatStopsReadingIsEpipeNotTheEndOfTheProgram) {
  answer({false});
  PrinterDevice& p = printer();
  ASSERT_TRUE(p.open("|exit 0"));
  const std::string block(256 * 1024, 'x');
  // The command exits without reading, but the first writes may still fit in the pipe. Up to 8
  // blocks of 256 KiB, 2 MiB in all, are sent until an error is seen, and the limit keeps the loop
  // finite.
  for (int i = 0; i < 8 && seen.empty(); ++i) p.out(block);
  p.close();
  // Checked after close(), so an error raised while closing counts too.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].gen_code, ErrorCode::Print);
  EXPECT_EQ(seen[0].operation, "write");
}

TEST_F(PrinterErrors, AFullDiskIsAPrinterError) {
  struct stat st {};
  if (::stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full";
  answer({false});
  PrinterDevice& p = printer();
  ASSERT_TRUE(p.open("/dev/full", true));
  p.out("some bytes");
  p.close();
  // One error for both the write and the close: after the answer false, closing does not report it
  // again.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].os_code, os_code::kDiskFull);
}

TEST_F(Printer, RegisteredRoutinesReadAndSetThePosition) {
  // The null device keeps the position without output, so the routines can be checked through the
  // counters alone.
  ASSERT_TRUE(printer().open("NUL"));
  run("SETPRC", {Value(3), Value(7)});
  EXPECT_EQ(num("PROW", {}), 3);
  EXPECT_EQ(num("PCOL", {}), 7);
  run("EJECT", {});
  EXPECT_EQ(num("PROW", {}), 0);
}

}  // namespace
}  // namespace xb::io
