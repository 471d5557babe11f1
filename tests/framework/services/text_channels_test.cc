/*
 * Checks reading and writing of text files through one current input and one current output, which
 * the calls share instead of passing a handle. An open must therefore come before the line calls,
 * and a new open replaces the channel before it. Failed opens and writes end the program with a
 * DOS error code, so those calls go through run_to_end, which hands back the exit code and console
 * text. Line ends, buffering across blocks, files cut short and overlong paths are covered as
 * well.
 */
#include "framework/services/text_channels.h"

#include <fcntl.h>

#include <cerrno>
#include <gtest/gtest.h>
#include <unistd.h>

#include "framework/services/directories.h"
#include "framework/services/paths.h"
#include "framework/services/service_fixture.h"
#include "xbase/filesystem.h"
#include "xbase/io/handles.h"
#include "xbase/compile.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/table/table_fixtures.h"

namespace services {
namespace {

using testing::run_to_end;
using testing::ServiceRuntime;

TEST(TextChannels, LinesWithEveryLineEnd) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  struct Case {
    std::string bytes;
    // Pairs of line text and the exact bytes that ended it. In the first case \n\r is one end,
    // while the lone \r and the \f each end a line too. In the fourth, byte 0x1A stops the
    // reading, so "ignored" is never returned.
    std::vector<std::pair<std::string, std::string>> lines;
  } cases[] = {
      {"a\r\nb\n\rc\rd\fe", {{"a", "\r\n"}, {"b", "\n\r"}, {"c", "\r"}, {"d", "\f"}, {"e", ""}}},
      {"x\r\n", {{"x", "\r\n"}}},
      {"\n\n", {{"", "\n"}, {"", "\n"}}},
      {"y\x1Aignored", {{"y", ""}}},
      {std::string(700, 'k') + "\r\nz", {{std::string(700, 'k'), "\r\n"}, {"z", ""}}},  // across a block
  };
  for (const Case& c : cases) {
    xb::testing::write_bytes(dir.file("IN.TXT"), c.bytes);
    ASSERT_TRUE(H_OPENINP(dir.file("IN.TXT")));
    std::string line, end;
    for (const auto& [want_line, want_end] : c.lines) {
      ASSERT_TRUE(H_GETLINE(line, end));
      EXPECT_EQ(line, want_line);
      EXPECT_EQ(end, want_end);
    }
    EXPECT_FALSE(H_GETLINE(line, end));
    // At the end H_NEXTCHAR gives 0x1A even for a file that does not hold that byte, so callers
    // can use it as the end mark.
    EXPECT_EQ(H_NEXTCHAR(), '\x1A');
    H_CLOSEINP();
  }
}

TEST(TextChannels, OutputAndWholeFiles) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  const std::string out = dir.file("OUT.TXT");
  ASSERT_TRUE(H_OPENOUT(out));
  H_PUTLINE("one");
  H_PUTLINE("two", "\n");
  H_CLOSEOUT();
  // H_PUTLINE ends a line with \r\n unless told otherwise, and H_CLOSEOUT without an argument adds
  // 0x1A.
  EXPECT_EQ(xb::testing::read_bytes(out), "one\r\ntwo\n\x1A");
  // Opening with true appends after the old 0x1A, which stays in the middle of the file.
  ASSERT_TRUE(H_OPENOUT(out, true));
  H_PUTLINE("three");
  H_CLOSEOUT("");  // an empty closing text writes nothing
  EXPECT_EQ(xb::testing::read_bytes(out), "one\r\ntwo\n\x1Athree\r\n");

  const std::string big(600, 'b');
  EXPECT_TRUE(H_MEMOWRIT(dir.file("M.TXT"), big));
  EXPECT_EQ(H_MEMOREAD(dir.file("M.TXT")), big);
  EXPECT_EQ(H_MEMOREAD(dir.file("NONE.TXT")), "");

  // A missing directory is code 3, unlike the 2 of a missing file. The message shows the path in
  // upper case, so the expected text is folded the same way.
  auto ending = run_to_end(t, [&] { H_OPENOUT(dir.path + "/nodir/x.txt"); });
  EXPECT_EQ(ending.code, 1);
  EXPECT_NE(ending.console.find("EROARE: Eroare DOS 3 ptr. fisierul " + xb::upper852(dir.path) + "/NODIR/X.TXT"),
            std::string::npos)
      << ending.console;
}

// A full disk while H_MEMOWRIT writes: the program ends with the file
// error, and the file still holds its old text whole.
TEST(TextChannels, MemoWriteOnAFullDiskKeepsTheOldFile) {
  xb::testing::TempDir dir;
  ServiceRuntime t;
  const std::string file = dir.file("M.TXT");
  ASSERT_TRUE(H_MEMOWRIT(file, "old text"));
  auto fs = std::make_unique<xb::FaultyFileSystem>();
  fs->fill(".~");
  // The faulty file system goes in only after the first write, otherwise there would be no old
  // text to keep.
  xb::rt().set_fs(std::move(fs));
  auto ending = run_to_end(t, [&] { H_MEMOWRIT(file, std::string(5000, 'n')); });
  EXPECT_EQ(ending.code, 1);
  EXPECT_NE(ending.console.find("ptr. fisierul " + xb::upper852(file)), std::string::npos) << ending.console;
  EXPECT_EQ(xb::testing::read_bytes(file), "old text");
}

TEST(TextChannels, OutputLinesPendingAtTheEndAreWritten) {
  // Declared outside the inner blocks so that the files are still there to read once the runtime
  // has been destroyed.
  xb::testing::TempDir dir;
  const std::string out = dir.file("OUT.TXT");
  {
    ServiceRuntime t;
    ASSERT_TRUE(H_OPENOUT(out));
    for (int i = 0; i < 3; ++i) H_PUTLINE("line");
    ASSERT_TRUE(H_OPENOUT(dir.file("OTHER.TXT")));  // the first file's lines go out first
    H_PUTLINE("x", "\n");
  }  // the program ends without closing
  EXPECT_EQ(xb::testing::read_bytes(out), "line\r\nline\r\nline\r\n");
  // No 0x1A here: the closing text comes from H_CLOSEOUT, and the end of the program only writes
  // the pending lines.
  EXPECT_EQ(xb::testing::read_bytes(dir.file("OTHER.TXT")), "x\n");
  std::string many;
  {
    ServiceRuntime t;
    // Opened without the append flag, so the three lines from before are replaced.
    ASSERT_TRUE(H_OPENOUT(out));
    for (int i = 0; i < 20000; ++i) {
      H_PUTLINE(std::to_string(i));
      many += std::to_string(i) + "\r\n";
    }
    H_CLOSEOUT("");
  }
  EXPECT_EQ(xb::testing::read_bytes(out), many);
}

TEST(TextChannels, AwkwardInputFiles) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  const std::string in = dir.file("IN.TXT");
  std::string line, end;

  // NUL and high bytes are kept; a 1 MB line without a line end comes whole.
  std::string bytes("a\0b\xFF\x80\r\n", 7);
  const std::string huge(1 << 20, 'h');
  xb::testing::write_bytes(in, bytes + huge);
  ASSERT_TRUE(H_OPENINP(in));
  ASSERT_TRUE(H_GETLINE(line, end));
  // The length is given because a plain literal would stop at the NUL byte.
  EXPECT_EQ(line, std::string("a\0b\xFF\x80", 5));
  ASSERT_TRUE(H_GETLINE(line, end));
  EXPECT_EQ(line, huge);
  EXPECT_EQ(end, "");
  EXPECT_FALSE(H_GETLINE(line, end));

  // A file cut short while it is read ends cleanly.
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "line " + std::to_string(i) + "\r\n";
  xb::testing::write_bytes(in, lines);
  ASSERT_TRUE(H_OPENINP(in));
  ASSERT_TRUE(H_GETLINE(line, end));
  // The file shrinks while its channel is open. How many more lines arrive depends on what was
  // already buffered, so only bounds are checked below.
  ASSERT_EQ(::truncate(in.c_str(), 100), 0);
  int read = 1;
  while (H_GETLINE(line, end)) ++read;
  EXPECT_GE(read, 1);
  EXPECT_LT(read, 20000);
  H_CLOSEINP();

  // Reopening closes the channel before: one descriptor stays.
  const auto open_descriptors = [] {
    int n = 0;
    // F_GETFD fails on a descriptor that is not open, so the sum counts the open ones below 4096.
    for (int fd = 0; fd < 4096; ++fd) n += ::fcntl(fd, F_GETFD) != -1;
    return n;
  };
  ASSERT_TRUE(H_OPENINP(in));
  // Counted with one input already open; a thousand reopens must leave the same number.
  const int before = open_descriptors();
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(H_OPENINP(in));
  EXPECT_EQ(open_descriptors(), before);
  H_CLOSEINP();

  auto missing = run_to_end(t, [&] { H_OPENINP(dir.file("NONE.TXT")); });
  EXPECT_NE(missing.console.find("Eroare DOS 2 ptr. fisierul " + xb::upper852(dir.file("NONE.TXT"))), std::string::npos)
      << missing.console;
  // A directory can often be opened and fail only when read, so both calls run together and no
  // particular code is expected.
  auto directory = run_to_end(t, [&] {
    H_OPENINP(dir.path);
    H_GETLINE(line, end);
  });
  EXPECT_TRUE(directory.ended);
  EXPECT_NE(directory.console.find("Eroare DOS "), std::string::npos) << directory.console;
}

TEST(TextChannels, DosCodesOfFailedOpens) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  xb::testing::write_bytes(dir.file("DENIED.TXT"), "x");
  xb::testing::write_bytes(dir.file("MANY.TXT"), "x");
  xb::testing::write_bytes(dir.file("HELD.TXT"), "x");
  auto faulty = std::make_unique<xb::FaultyFileSystem>();
  faulty->fail("DENIED", EACCES);
  faulty->fail("MANY", EMFILE);
  xb::rt().set_fs(std::move(faulty));
  // Held exclusively until the loop is over, so that opening the same file again gives the sharing
  // error 32.
  const int held = xb::io::file_open(dir.file("HELD.TXT"), xb::io::kOpenReadWrite | xb::io::kShareExclusive);
  ASSERT_GE(held, 0);
  struct {
    std::string file;
    int code;
  } cases[] = {{dir.file("NONE.TXT"), 2},   {dir.path + "/nodir/X.TXT", 3}, {dir.file("DENIED.TXT"), 5},
               {dir.file("MANY.TXT"), 4},   {dir.file("HELD.TXT"), 32}};
  for (const auto& c : cases) {
    auto ending = run_to_end(t, [&] { H_OPENINP(c.file); });
    EXPECT_EQ(ending.code, 1) << c.file;
    EXPECT_NE(ending.console.find("Eroare DOS " + std::to_string(c.code) + " ptr. fisierul " + xb::upper852(c.file)),
              std::string::npos)
        << ending.console;
  }
  xb::io::file_close(held);
}

TEST(TextChannels, PathsLongerThanTheSystemAllowsFailCleanly) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  // Over PATH_MAX, and its first new name over NAME_MAX: nothing is made.
  std::string long_path = dir.path + "/" + std::string(300, 'n');
  // Adds 400 times 10 characters, which with the 300-letter name passes the 4096 bytes that Linux
  // allows.
  for (int i = 0; i < 400; ++i) long_path += "/directory";
  long_path += "/F.TXT";
  EXPECT_FALSE(H_FILEEX(long_path));
  EXPECT_EQ(H_FDEXIST(long_path), "");
  EXPECT_FALSE(H_MD(long_path));
  EXPECT_TRUE(H_DIRREC(long_path).empty());
  EXPECT_FALSE(remove_tree(long_path));
  // The ".." is resolved on the text alone: it removes "/F.TXT", 6 characters, although none of
  // these directories exists.
  EXPECT_EQ(H_TRUEPATH(long_path + "/.."), long_path.substr(0, long_path.size() - 6));
  auto ending = run_to_end(t, [&] { H_OPENINP(long_path); });
  EXPECT_EQ(ending.code, 1);
  EXPECT_NE(ending.console.find("Eroare DOS "), std::string::npos);
}

}  // namespace
}  // namespace services
