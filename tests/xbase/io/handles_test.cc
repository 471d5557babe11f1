/*
 * Exercises the numbered file handles: reading, writing, seeking, the DOS error codes left in
 * FERROR, and above all who may open a file that is already open. A handle belongs to the runtime
 * that opened it and is closed when that runtime ends, so several tests make a second Runtime and
 * put it in scope to play another program. The sharing rules are run as a table of mode pairs,
 * then checked between runtimes, and last against the database tables, which must respect the same
 * locks. Tests that leave a handle open count on the runtime's end to close it.
 */
#include "xbase/io/handles.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "io_fixture.h"
#include "xbase/error.h"
#include "xbase/filesystem.h"

namespace xb::io {
namespace {

using testing::IoTest;

using Handles = IoTest;

// FREAD puts its bytes into the caller's variable, so it must be handed a reference. The test
// keeps the same reference and looks at the result through deref().
Value by_ref(Value v) { return make_ref(std::make_shared<Value>(std::move(v))); }

TEST_F(Handles, WriteSeekAndReadBack) {
  const int h = static_cast<int>(num("FCREATE", {Value(path("t.txt"))}));
  ASSERT_GE(h, 0);
  EXPECT_EQ(ferror(), 0);
  EXPECT_EQ(num("FWRITE", {Value(h), Value("hello world")}), 11);
  EXPECT_EQ(num("FWRITE", {Value(h), Value("abc"), Value(2)}), 2);  // only "ab"
  EXPECT_EQ(num("FSEEK", {Value(h), Value(0)}), 0);

  // FREAD fills the start of the buffer, never past its length.
  Value buffer = by_ref(Value("....."));
  // 100 bytes are asked for, but the buffer holds 5: the read is cut to 5 and the position stays
  // at 5, where the next read picks up.
  EXPECT_EQ(num("FREAD", {Value(h), buffer, Value(100)}), 5);
  EXPECT_EQ(buffer.deref().str(), "hello");
  Value longer = by_ref(Value("-------"));
  EXPECT_EQ(num("FREAD", {Value(h), longer, Value(3)}), 3);
  // Only the first 3 characters are replaced; the buffer keeps its length and its tail.
  EXPECT_EQ(longer.deref().str(), " wo----");

  // 11 bytes and then 2 were written, so two back from the end of 13 is 11, where "ab" starts.
  EXPECT_EQ(num("FSEEK", {Value(h), Value(-2), Value(2)}), 11);
  EXPECT_FALSE(run("HB_FEOF", {Value(h)}).logical());
  EXPECT_EQ(run("FREADSTR", {Value(h), Value(10)}).str(), "ab");
  EXPECT_TRUE(run("HB_FEOF", {Value(h)}).logical());
  // A target before the start of the file is refused with -1 and code 25.
  EXPECT_EQ(num("FSEEK", {Value(h), Value(-1), Value(0)}), -1);
  EXPECT_EQ(ferror(), 25);
  EXPECT_TRUE(run("FCLOSE", {Value(h)}).logical());
  EXPECT_EQ(contents("t.txt"), "hello worldab");

  // A closed handle is unknown.
  EXPECT_FALSE(run("FCLOSE", {Value(h)}).logical());
  EXPECT_EQ(ferror(), 6);
  // FWRITE reports failure as 0 bytes, not -1, so FERROR has to be asked as well.
  EXPECT_EQ(num("FWRITE", {Value(h), Value("x")}), 0);
  EXPECT_EQ(ferror(), 6);
}

TEST_F(Handles, ReadStringStopsAtNulAndWritingNothingTruncates) {
  // The explicit length keeps the bytes after the NUL; without it the string would end at "ab".
  make_file("z.bin", std::string("ab\0cdef", 7));
  const int h = file_open(path("z.bin"), kOpenReadWrite);
  ASSERT_GE(h, 0);
  EXPECT_EQ(run("FREADSTR", {Value(h), Value(7)}).str(), "ab");
  // The first call asked for 7 bytes but left the position just behind the NUL, at 3, so "cd"
  // comes next and the position moves to 5.
  EXPECT_EQ(run("FREADSTR", {Value(h), Value(2)}).str(), "cd");
  EXPECT_EQ(num("FWRITE", {Value(h), Value()}), 0);  // not text: nothing happens
  EXPECT_EQ(ferror(), 1);
  // This returns 0 like the call above, and only FERROR tells them apart. The position is 5, so
  // "ef" is cut off and 5 bytes remain.
  EXPECT_EQ(num("FWRITE", {Value(h), Value("")}), 0);  // truncates at the position
  EXPECT_EQ(ferror(), 0);
  file_close(h);
  EXPECT_EQ(contents("z.bin"), std::string("ab\0cd", 5));
}

TEST_F(Handles, AccessIsCheckedPerHandle) {
  make_file("a.txt", "data");
  const int reader = file_open(path("a.txt"), kOpenRead);
  EXPECT_EQ(num("FWRITE", {Value(reader), Value("x")}), 0);
  EXPECT_EQ(ferror(), 5);
  // The reader is still open here: two opens without a share mode get along, and each handle is
  // held to its own access.
  const int writer = file_open(path("a.txt"), kOpenWrite);
  Value buffer = by_ref(Value("    "));
  EXPECT_EQ(num("FREAD", {Value(writer), buffer, Value(4)}), 0);
  EXPECT_EQ(ferror(), 5);
  EXPECT_EQ(num("FOPEN", {Value(path("a.txt")), Value(3)}), -1);  // no such access
  EXPECT_EQ(ferror(), 12);
  EXPECT_EQ(contents("a.txt"), "data");
}

TEST_F(Handles, OffsetsBeyondFourGigabytes) {
  const int h = file_create(path("big.bin"));
  // Above 2^32 = 4294967296, so an offset kept in 32 bits would wrap to 705032704. A double holds
  // the value exactly.
  const double far = 5e9;
  EXPECT_EQ(num("FSEEK", {Value(h), Value(far)}), far);
  // Seeking past the end is allowed, and this one byte makes the file 5000000001 bytes long.
  EXPECT_EQ(num("FWRITE", {Value(h), Value("x")}), 1);
  EXPECT_EQ(num("FSEEK", {Value(h), Value(0), Value(2)}), far + 1);
  EXPECT_EQ(num("FSEEK", {Value(h), Value(-1), Value(1)}), far);
  // Five are asked for, one is left before the end.
  EXPECT_EQ(run("FREADSTR", {Value(h), Value(5)}).str(), "x");
  file_close(h);
}

TEST_F(Handles, FailuresGiveDosCodes) {
  make_file("name.txt", "x");
  EXPECT_EQ(num("FOPEN", {Value(path("missing.txt"))}), -1);
  EXPECT_EQ(ferror(), 2);
  EXPECT_EQ(num("FOPEN", {Value(path("nodir/x.txt"))}), -1);
  EXPECT_EQ(ferror(), 3);
  EXPECT_EQ(num("FCREATE", {Value(path("nodir/x.txt"))}), -1);
  EXPECT_EQ(ferror(), 3);
  EXPECT_EQ(num("FOPEN", {Value(dir())}), -1);  // a directory
  EXPECT_EQ(ferror(), 5);

  // Access denied cannot be provoked by rights when tests run as root.
  auto fs = std::make_unique<FaultyFileSystem>();
  fs->fail("name.txt", EACCES);
  t.runtime.set_fs(std::move(fs));
  EXPECT_EQ(num("FOPEN", {Value(path("name.txt")), Value(kOpenRead)}), -1);
  EXPECT_EQ(ferror(), 5);
  EXPECT_EQ(num("FCREATE", {Value(path("name.txt"))}), -1);
  EXPECT_EQ(ferror(), 5);
  // A success clears the code.
  EXPECT_GE(num("FCREATE", {Value(path("other.txt"))}), 0);
  // The fault applies to names holding "name.txt" only, so creating other.txt goes through on the
  // same file system.
  EXPECT_EQ(ferror(), 0);
}

TEST_F(Handles, NamesAreMatchedWithoutCase) {
  make_file("DATA.TXT", "upper");
  const int h = file_open(path("data.txt"), kOpenRead);
  ASSERT_GE(h, 0);
  EXPECT_EQ(file_read(h, 10), "upper");
  file_close(h);
  // Creating reuses the file that is there under another case.
  const int c = file_create(path("Data.Txt"));
  file_write(c, "new");
  file_close(c);
  // The old content is gone but the old spelling stays: creating empties the file found and
  // doesn't add a second one differing in case.
  EXPECT_EQ(contents("DATA.TXT"), "new");
  EXPECT_FALSE(exists("Data.Txt"));
}

// POSIX checks rights when a file is opened, not at each write, so the open handle goes on writing
// although the file itself ends up without the owner's write right.
TEST_F(Handles, FileCreatedReadOnlyIsStillWritableThroughItsHandle) {
  const int h = file_create(path("ro.txt"), kAttrReadOnly);
  EXPECT_EQ(file_write(h, "kept"), 4u);
  file_close(h);
  EXPECT_EQ(contents("ro.txt"), "kept");
  EXPECT_EQ(std::filesystem::status(path("ro.txt")).permissions() & std::filesystem::perms::owner_write,
            std::filesystem::perms::none);
}

// ---- Sharing ------------------------------------------------------------------

struct ShareCase {
  // Both modes are an access plus a share mode, as file_open takes them; the order matters, since
  // the first handle stays open while the second is tried.
  int first;
  int second;
  // True when the second open must fail with code 32.
  bool conflict;
};

// Lets a failing case print its two modes instead of raw bytes. GoogleTest finds it through the
// type's namespace, so it has to stay beside ShareCase.
void PrintTo(const ShareCase& c, std::ostream* os) { *os << "mode " << c.first << " then " << c.second; }

class Sharing : public IoTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(Sharing, SecondOpenOfTheSameFile) {
  const ShareCase c = GetParam();
  make_file("s.dat", "shared");
  const int first = file_open(path("s.dat"), c.first);
  ASSERT_GE(first, 0);
  const int second = file_open(path("s.dat"), c.second);
  if (c.conflict) {
    EXPECT_EQ(second, -1);
    EXPECT_EQ(ferror(), 32);
  } else {
    EXPECT_GE(second, 0);
    EXPECT_EQ(ferror(), 0);
  }
  // Once the first is closed the second always gets in.
  file_close(first);
  // Closed before the next attempt, or an exclusive second handle would itself be in the way of
  // the third open.
  if (second >= 0) file_close(second);
  // Run after a refusal too: a failed open must leave no lock behind that would still block the
  // file.
  const int again = file_open(path("s.dat"), c.second);
  EXPECT_GE(again, 0);
}

// Short names for the table below, where a mode reads as access + sharing; a mode without a share
// part is the compatible one.
constexpr int R = kOpenRead;
constexpr int W = kOpenWrite;
constexpr int RW = kOpenReadWrite;
constexpr int EXCL = kShareExclusive;
constexpr int DENYW = kShareDenyWrite;
constexpr int DENYR = kShareDenyRead;
constexpr int NONE = kShareDenyNone;

// An open is refused when either side denies an access the other one has. R + DENYW twice is fine,
// as neither writes; RW + DENYW followed by R + DENYW is not, because the newcomer denies writing
// and the first handle writes. Both directions need rows of their own, since the check looks at
// the earlier handle's denials and at the newcomer's.
INSTANTIATE_TEST_SUITE_P(Modes, Sharing,
                         ::testing::Values(ShareCase{R + NONE, R + NONE, false},     //
                                           ShareCase{RW + NONE, RW + NONE, false},   //
                                           ShareCase{R, RW, false},                  // compatible mode shares
                                           ShareCase{RW + EXCL, R + NONE, true},     //
                                           ShareCase{R + NONE, RW + EXCL, true},     //
                                           ShareCase{R + EXCL, R + NONE, true},      // exclusive even read-only
                                           ShareCase{RW + DENYR, R + NONE, true},    //
                                           ShareCase{R + DENYW, R + DENYW, false},   // readers deny writers only
                                           ShareCase{R + DENYW, R + NONE, false},    //
                                           ShareCase{R + DENYW, W + NONE, true},     // a writer meets deny-write
                                           ShareCase{RW + NONE, R + DENYW, true},    // deny-write meets a writer
                                           ShareCase{RW + DENYW, R + DENYW, true},   //
                                           ShareCase{RW + DENYW, W + NONE, true},    // its own test kept its lock
                                           ShareCase{R + DENYW, RW + DENYW, true}));

// Both runtimes live in one process, so a lock that belongs to the process as a whole could not
// keep them apart by itself.
TEST_F(Handles, ExclusiveOpenGuardsAcrossRuntimes) {
  make_file("t.dbf", "table");
  const int mine = file_open(path("t.dbf"), RW + EXCL);
  ASSERT_GE(mine, 0);
  {
    Runtime other;
    RuntimeScope scope(other);
    EXPECT_EQ(num("FOPEN", {Value(path("t.dbf")), Value(R + NONE)}), -1);
    EXPECT_EQ(ferror(), 32);
    // FCREATE neither truncates nor opens a file held exclusively.
    EXPECT_EQ(num("FCREATE", {Value(path("t.dbf"))}), -1);
    EXPECT_EQ(ferror(), 32);
  }
  EXPECT_EQ(ferror(), 0);  // each runtime has its own FERROR
  // The refusal has to come before the truncation; a create that emptied the file first would show
  // here.
  EXPECT_EQ(contents("t.dbf"), "table");
}

TEST_F(Handles, HandlesCloseWhenTheirRuntimeEnds) {
  make_file("t.dbf", "table");
  {
    Runtime other;
    RuntimeScope scope(other);
    ASSERT_GE(file_open(path("t.dbf"), RW + EXCL), 0);
  }
  // Exclusive again, so this succeeds only if the ended runtime really let go of the file.
  const int h = file_open(path("t.dbf"), RW + EXCL);
  EXPECT_GE(h, 0);
  // Handles of one runtime mean nothing to another.
  Runtime other;
  RuntimeScope scope(other);
  // The number is valid in the test's runtime and still open there; looked up in this one it finds
  // nothing, and closing it here fails.
  EXPECT_EQ(file_descriptor(h), -1);
  EXPECT_FALSE(file_close(h));
}

}  // namespace
}  // namespace xb::io

namespace xb::io {
namespace {

// The low-level opens and the tables lock the same byte the same way.
TEST_F(Handles, AgreeWithTablesOnSharing) {
  // A table structure is an array of fields, here a single one: name, type, length, decimals.
  const Value structure(make_array({Value(make_array({Value("NAME"), Value("C"), Value(10), Value(0)}))}));
  ASSERT_TRUE(run("DBCREATE", {Value(path("t.dbf")), structure}).logical());

  run("DBUSEAREA", {Value(true), Value(), Value(path("t.dbf")), Value("T"), Value(false)});  // exclusive
  EXPECT_EQ(num("FOPEN", {Value(path("t.dbf")), Value(R + NONE)}), -1);
  EXPECT_EQ(ferror(), 32);
  run("DBCLOSEALL", {});

  run("DBUSEAREA", {Value(true), Value(), Value(path("t.dbf")), Value("T"), Value(true)});  // shared
  const int shared = file_open(path("t.dbf"), R + NONE);
  EXPECT_GE(shared, 0);
  // Two holders are in the way now, the shared table and the low-level handle; both are closed
  // before the exclusive open further down.
  EXPECT_EQ(num("FOPEN", {Value(path("t.dbf")), Value(RW + EXCL)}), -1);
  EXPECT_EQ(ferror(), 32);
  run("DBCLOSEALL", {});
  file_close(shared);

  const int exclusive = file_open(path("t.dbf"), RW + EXCL);
  ASSERT_GE(exclusive, 0);
  // Starts at 0, so the 32 checked below also proves that the error block was called.
  int os_code = 0;
  rt().error_block = Value(make_block([&](std::span<const Value> args) {
    os_code = error_of(args[0])->os_code;
    return Value(false);  // give up: NETERR
  }));
  // The other direction: the handle came first and the table has to give way. As the block answers
  // false, the call returns without throwing and the failure is read from NETERR.
  run("DBUSEAREA", {Value(true), Value(), Value(path("t.dbf")), Value("T"), Value(true)});
  EXPECT_TRUE(run("NETERR", {}).logical());
  EXPECT_EQ(os_code, 32);
  file_close(exclusive);
}

}  // namespace
}  // namespace xb::io
