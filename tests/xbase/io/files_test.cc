/*
 * Runs the whole-file routines against real files: existence, erase, rename, reading and writing a
 * text at once, copy. Most calls go through the registered routine names, so arguments, results
 * and the FERROR code are tested as a program sees them; the others call the C++ functions
 * directly. Failures a real disk won't give on demand come from a file system swapped into the
 * runtime, while the fixture's helpers go to the disk themselves and show what is really there.
 * The runtime in scope at a call decides whose handles and whose FERROR are meant.
 */
#include "xbase/io/files.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "io_fixture.h"
#include "xbase/error.h"
#include "xbase/filesystem.h"
#include "xbase/io/handles.h"

namespace xb::io {
namespace {

using testing::CurrentDir;
using testing::IoTest;

using Files = IoTest;

// A disk that fills up: writes to files whose name holds the fragment stop
// with ENOSPC after `room` bytes.
class FullDisk final : public PosixFileSystem {
 public:
  // `room` is one budget for all matching files together, not one for each.
  FullDisk(std::string fragment, long room) : fragment_(std::move(fragment)), room_(room) {}
  // A write sees only a descriptor, so the name is matched here and the number remembered. The
  // fragment may stand anywhere in the path: a temporary whose name contains the target's name is
  // limited as well.
  int open(const std::string& path, int flags, unsigned mode) override {
    const int fd = PosixFileSystem::open(path, flags, mode);
    if (fd >= 0 && path.find(fragment_) != std::string::npos) watched_.push_back(fd);
    return fd;
  }
  long write(int fd, const void* buf, std::size_t n) override {
    if (std::find(watched_.begin(), watched_.end(), fd) == watched_.end()) return PosixFileSystem::write(fd, buf, n);
    if (room_ <= 0) return -ENOSPC;
    // The write that crosses the limit is cut short instead of failing: with 3 bytes of room, a
    // request for 22 returns 3, and only the next call gets -ENOSPC. A caller that took a short
    // write for success would miss the full disk.
    const long r = PosixFileSystem::write(fd, buf, std::min<std::size_t>(n, static_cast<std::size_t>(room_)));
    if (r > 0) room_ -= r;
    return r;
  }

 private:
  std::string fragment_;
  long room_;
  std::vector<int> watched_;
};

struct ExistCase {
  std::string spec;  // relative to the test directory unless it starts with '@'
  bool found;
};

// A pattern has to match the whole name, extension included: "ledger" doesn't find LEDGER.DBF and
// "notes.t" doesn't find notes.txt, while the star in "led*" runs across the dot.
TEST_F(Files, FileMatchesWildcardsAndIgnoresCase) {
  make_file("LEDGER.DBF", "x");
  make_file("notes.txt", "x");
  std::filesystem::create_directory(path("SUB.DIR"));
  const std::vector<ExistCase> cases = {
      {"LEDGER.DBF", true},  {"ledger.dbf", true}, {"Ledger.Dbf", true}, {"*.dbf", true},
      {"L?DGER.*", true},    {"led*", true},       {"*.ntx", false},    {"ledger", false},
      {"notes.*", true},     {"NOTES.TX?", true},  {"notes.t", false},  {"SUB.DIR", false},  // not a file
      {"sub.*", false},      {"", false},
  };
  for (const ExistCase& c : cases) {
    EXPECT_EQ(file_exists(path(c.spec)), c.found) << c.spec;
  }
}

TEST_F(Files, FileWithoutDirectoryLooksInDefaultThenPath) {
  std::filesystem::create_directories(path("def"));
  std::filesystem::create_directories(path("p1"));
  std::filesystem::create_directories(path("p2"));
  make_file("def/a.dbf", "x");
  make_file("p2/b.dbf", "x");
  make_file("here.dbf", "x");
  // A bare name is looked up in the process's working directory as long as no default is set, so
  // the test has to stand in its own directory; the guard puts the old one back.
  CurrentDir cd(dir());
  EXPECT_TRUE(run("FILE", {Value("here.dbf")}).logical());
  rt().settings.default_dir = path("def");
  // The list is written unevenly on purpose of coverage: a blank after the semicolon and a closing
  // slash on one entry only. b.dbf is in neither def nor p1, so finding it takes the whole search,
  // down to p2.
  rt().settings.path = path("p1") + "; " + path("p2") + "/";
  EXPECT_TRUE(run("FILE", {Value("A.DBF")}).logical());
  EXPECT_TRUE(run("FILE", {Value("b.dbf")}).logical());
  EXPECT_TRUE(run("FILE", {Value("b.*")}).logical());
  EXPECT_FALSE(run("FILE", {Value("here.dbf")}).logical());  // the default replaces the current directory
  EXPECT_FALSE(run("FILE", {Value("p1/b.dbf")}).logical());  // a directory given is the only place
}

// The codes tell the failures apart: 2 when only the file is missing, 3 when its directory is, 5
// when the target exists or the name is a directory.
TEST_F(Files, EraseAndRename) {
  make_file("a.txt", "A");
  make_file("b.txt", "B");
  EXPECT_EQ(num("FRENAME", {Value(path("a.txt")), Value(path("b.txt"))}), -1);  // never replaces
  EXPECT_EQ(ferror(), 5);
  EXPECT_EQ(contents("b.txt"), "B");
  EXPECT_EQ(num("FRENAME", {Value(path("A.TXT")), Value(path("c.txt"))}), 0);
  EXPECT_EQ(ferror(), 0);
  EXPECT_EQ(contents("c.txt"), "A");
  // Looked up without case, the target C.TXT is the source itself; it must not count as an
  // existing file, or this rename would fail with 5 like the first one.
  EXPECT_EQ(num("FRENAME", {Value(path("c.txt")), Value(path("C.TXT"))}), 0);  // only the case changes
  // These two checks ask for the exact spelling, so they need a file system that tells case apart.
  EXPECT_TRUE(exists("C.TXT"));
  EXPECT_FALSE(exists("c.txt"));
  EXPECT_EQ(num("FRENAME", {Value(path("none.txt")), Value(path("d.txt"))}), -1);
  EXPECT_EQ(ferror(), 2);

  EXPECT_EQ(num("FERASE", {Value(path("B.Txt"))}), 0);
  EXPECT_FALSE(exists("b.txt"));
  EXPECT_EQ(num("FERASE", {Value(path("b.txt"))}), -1);
  EXPECT_EQ(ferror(), 2);
  EXPECT_EQ(num("FERASE", {Value(path("nodir/b.txt"))}), -1);
  EXPECT_EQ(ferror(), 3);
  EXPECT_EQ(num("FERASE", {Value(dir())}), -1);
  EXPECT_EQ(ferror(), 5);
  // The extended library's forms give the negated code.
  EXPECT_EQ(num("DELETEFILE", {Value(path("b.txt"))}), -2);
  EXPECT_EQ(num("RENAMEFILE", {Value(path("C.TXT")), Value(path("e.txt"))}), 0);
  EXPECT_EQ(num("DELETEFILE", {Value(path("e.txt"))}), 0);
}

// Even a handle that only reads and denies nothing to others keeps the file from being erased or
// renamed.
TEST_F(Files, FilesInUseAreNeitherErasedNorRenamed) {
  make_file("t.dbf", "table");
  {
    Runtime other;
    RuntimeScope scope(other);
    ASSERT_GE(file_open(path("t.dbf"), kOpenRead + kShareDenyNone), 0);
    {
      // Makes the test's runtime current again while the other one still holds its handle, so the
      // refusal comes from a foreign runtime's handle.
      RuntimeScope back(t.runtime);
      EXPECT_EQ(num("FERASE", {Value(path("t.dbf"))}), -1);
      EXPECT_EQ(ferror(), 32);
      EXPECT_EQ(num("FRENAME", {Value(path("t.dbf")), Value(path("u.dbf"))}), -1);
      EXPECT_EQ(ferror(), 32);
    }
  }
  // Leaving the block ended the other runtime and with it the handle, so the same call now
  // succeeds.
  EXPECT_EQ(num("FERASE", {Value(path("t.dbf"))}), 0);
}

TEST_F(Files, DeniedAccessComesBackAsCode5) {
  make_file("locked.txt", "x");
  auto fs = std::make_unique<FaultyFileSystem>();
  // The faults are set before the move, since the runtime owns the file system afterwards.
  fs->fail("locked", EACCES);
  t.runtime.set_fs(std::move(fs));
  EXPECT_EQ(num("FERASE", {Value(path("locked.txt"))}), -1);
  EXPECT_EQ(ferror(), 5);
  EXPECT_EQ(run("MEMOREAD", {Value(path("locked.txt"))}).str(), "");
  EXPECT_EQ(ferror(), 5);
  EXPECT_FALSE(run("MEMOWRIT", {Value(path("locked.txt")), Value("y")}).logical());
  EXPECT_EQ(ferror(), 5);
  EXPECT_EQ(contents("locked.txt"), "x");
}

TEST_F(Files, MemoReadAndWriteKeepEveryByte) {
  std::string bytes;
  // Together with the three bytes below this makes 259, with NUL, CR, LF and 0x1A among them, so
  // text-mode translation or a stop at any of these would change the result.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += "\r\n\x1A";
  EXPECT_TRUE(run("MEMOWRIT", {Value(path("m.bin")), Value(bytes)}).logical());
  EXPECT_EQ(contents("m.bin"), bytes);  // no end-of-file mark is added
  EXPECT_EQ(run("MEMOREAD", {Value(path("M.BIN"))}).str(), bytes);
  EXPECT_EQ(ferror(), 0);
  // A missing file reads as an empty string, just as an empty file would; only FERROR tells them
  // apart.
  EXPECT_EQ(run("MEMOREAD", {Value(path("missing"))}).str(), "");
  EXPECT_EQ(ferror(), 2);
  // Replacing keeps the old file's rights and leaves nothing behind.
  std::filesystem::permissions(path("m.bin"), std::filesystem::perms(0640));
  EXPECT_TRUE(memo_write(path("m.bin"), "new"));
  EXPECT_EQ(std::filesystem::status(path("m.bin")).permissions(), std::filesystem::perms(0640));
  // One entry in the directory: m.bin itself, with no temporary beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()), std::filesystem::directory_iterator()), 1);
}

TEST_F(Files, FailedMemoWriteLeavesTheOldFile) {
  make_file("memo.txt", "old text");
  {
    auto fs = std::make_unique<FaultyFileSystem>();
    fs->fail("memo.txt", ENOSPC, true);  // no room even for a new file
    t.runtime.set_fs(std::move(fs));
    EXPECT_FALSE(run("MEMOWRIT", {Value(path("memo.txt")), Value("new text")}).logical());
    EXPECT_EQ(ferror(), 112);
    EXPECT_EQ(contents("memo.txt"), "old text");
  }
  // The disk fills up in the middle of the text.
  t.runtime.set_fs(std::make_unique<FullDisk>("memo.txt", 3));
  // Of the 22 bytes 3 still reach the disk, so this failure comes after writing has begun, unlike
  // the one above.
  EXPECT_FALSE(run("MEMOWRIT", {Value(path("memo.txt")), Value("a much longer new text")}).logical());
  EXPECT_EQ(ferror(), 112);
  EXPECT_EQ(contents("memo.txt"), "old text");
  // The half-written text must be removed too, not only kept out of memo.txt.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()), std::filesystem::directory_iterator()), 1);
}

TEST_F(Files, MemoWriteRefusesAFileHeldExclusively) {
  make_file("t.dbf", "table");
  // Declared outside the block, so that its exclusive handle outlives the scope: below, the test's
  // runtime is current again and the file is still held.
  Runtime other;
  {
    RuntimeScope scope(other);
    ASSERT_GE(file_open(path("t.dbf"), kOpenReadWrite + kShareExclusive), 0);
  }
  EXPECT_FALSE(memo_write(path("t.dbf"), "over"));
  EXPECT_EQ(ferror(), 32);
  EXPECT_EQ(contents("t.dbf"), "table");
}

TEST_F(Files, CopyReplacesTheTargetOnlyWhenComplete) {
  std::string big(200000, 'x');
  // One odd byte far inside the file: among equal bytes, a block copied to the wrong place would
  // go unnoticed.
  big[123456] = 'y';
  make_file("src.bin", big);
  EXPECT_EQ(num("FILECOPY", {Value(path("src.bin")), Value(path("dst.bin"))}), 200000);
  EXPECT_EQ(contents("dst.bin"), big);

  make_file("dst.bin", "previous");
  // Room for 1000 of the 200000 bytes: the target opens well and the copy breaks off while
  // writing, which is the stage reported.
  t.runtime.set_fs(std::make_unique<FullDisk>("dst.bin", 1000));
  const CopyResult c = copy_file(path("src.bin"), path("dst.bin"));
  EXPECT_EQ(c.stage, CopyResult::Write);
  EXPECT_EQ(c.os_code, 112);
  EXPECT_EQ(contents("dst.bin"), "previous");

  // Onto itself: refused, the file is not emptied.
  EXPECT_EQ(copy_file(path("src.bin"), path("SRC.BIN")).stage, CopyResult::Create);
  EXPECT_EQ(contents("src.bin"), big);
}

TEST_F(Files, CopyFileRaisesErrorsThroughTheErrorBlock) {
  std::vector<Error> seen;
  int retries_left = 1;
  rt().error_block = Value(make_block([&](std::span<const Value> args) {
    seen.push_back(*error_of(args[0]));
    // True asks for another attempt, false gives up. Starting from 1, the first error yields true
    // and the second false, hence two errors seen for one call.
    return Value(retries_left-- > 0);  // retry once, then give up
  }));
  EXPECT_TRUE(run("__COPYFILE", {Value(path("none.txt")), Value(path("out.txt"))}).is_nil());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].gen_code, ErrorCode::Open);
  EXPECT_EQ(seen[0].os_code, 2);
  EXPECT_EQ(seen[0].filename, path("none.txt"));
  EXPECT_TRUE(seen[0].can_retry);
  EXPECT_TRUE(seen[0].can_default);
  // The source is opened first, so a missing source leaves no empty target behind.
  EXPECT_FALSE(exists("out.txt"));

  seen.clear();
  make_file("in.txt", "abc");
  retries_left = 0;
  run("__COPYFILE", {Value(path("in.txt")), Value(path("nodir/out.txt"))});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].gen_code, ErrorCode::Create);
  EXPECT_EQ(seen[0].os_code, 3);
  // A failed create names the target, where the failed open above named the source.
  EXPECT_EQ(seen[0].filename, path("nodir/out.txt"));

  // Without an error block the error is thrown.
  rt().error_block = Value();
  EXPECT_THROW(run("__COPYFILE", {Value(path("none.txt")), Value(path("out.txt"))}), ErrorException);
  seen.clear();
  run("__COPYFILE", {Value(path("in.txt")), Value(path("out.txt"))});
  EXPECT_EQ(contents("out.txt"), "abc");
}

}  // namespace
}  // namespace xb::io
