// A read-only station looks for the intents of killed writers when its
// first index opens (with its read of the table's last records), not when
// the table opens. Another process, a writer killed in the middle of a
// record write after the table was opened there and before the index was,
// is then still seen: the torn record reads as the writer's intent has it
// (alone, in a sweep, by the index) and the kill is a crash sign for the
// index open, which compares the order with the table.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/errors.h"
#include "xbase/table/crossing_table.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::error_of_call;
using ::xb::testing::field;
using ::xb::testing::field_key;
using ::xb::testing::read_bytes;
using ::xb::testing::set_field;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;
using ::xb::testing::use;

using namespace crossing;

// The machine's file system, killing its process in the middle of the
// write of the record that crosses the page: the part before the page goes
// in, the rest never does.
class TearingFs final : public PosixFileSystem {
 public:
  long pwrite(int fd, const void* buf, std::size_t n, std::int64_t offset) override {
    if (n == kRecord && offset == kCrossingAt) {
      PosixFileSystem::pwrite(fd, buf, static_cast<std::size_t>(4096 - kCrossingAt), offset);
      ::raise(SIGKILL);
    }
    return PosixFileSystem::pwrite(fd, buf, n, offset);
  }
};

// Another process changes the record that crosses the page, holding it,
// and is killed in the middle of its write.
void killed_writer(const TempDir& dir) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    {
      TestRuntime t;
      t.runtime.set_fs(std::make_unique<TearingFs>());
      try {
        if (!use(dir.file("T.DBF"), "W", true, false, {dir.file("BYCODE.NTX")})) ::_exit(3);
        WorkArea& w = current_table();
        w.go_to(kCrossing);
        if (!w.lock_record(0, true)) ::_exit(4);
        set_field("PAD", Value(pad_of(kCrossing, 1)));
        w.flush();
      } catch (...) {
        ::_exit(5);
      }
    }
    ::_exit(6);  // not killed
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended with " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

TEST(TableOpenLook, AWriterKilledAfterAReadOnlyOpenIsSeenWhenItsIndexOpens) {
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "an index out of step in the middle" : "a sound index");
    TestRuntime t;
    TempDir dir;
    make_table(dir);
    // Out of step where the checks of an index open do not look: only a
    // comparison of the whole order finds it.
    if (damaged) ::xb::testing::write_behind(dir.file("T.DBF"), 5, "CODE", "ZZ");
    ASSERT_TRUE(use(dir.file("T.DBF"), "T", true, true));
    WorkArea& a = current_table();
    killed_writer(dir);
    const std::string torn = read_bytes(dir.file("T.DBF")).substr(static_cast<std::size_t>(kCrossingAt), kRecord);
    ASSERT_EQ(torn.substr(7, 4096 - kCrossingAt - 7), pad_of(kCrossing, 1).substr(0, 4096 - kCrossingAt - 7));
    ASSERT_EQ(torn.substr(kRecord - 10), pad_of(kCrossing, 0).substr(200 - 10));
    const Error e = error_of_call([&] { a.add_index(dir.file("BYCODE.NTX")); });
    if (damaged) {
      EXPECT_EQ(e.gen_code, ErrorCode::Corruption);
      work_areas().close_all();
      continue;
    }
    ASSERT_EQ(e.gen_code, ErrorCode::None);
    const std::string want = pad_of(kCrossing, 1);
    a.go_to(kCrossing);
    EXPECT_EQ(field("PAD").str(), want) << "alone";
    a.set_order(0);
    for (a.go_top(); !a.eof() && a.recno() != kCrossing; a.skip(1)) {
    }
    EXPECT_EQ(field("PAD").str(), want) << "in a sweep";
    a.set_order(1);
    EXPECT_TRUE(a.seek(Value(code_of(kCrossing))));
    EXPECT_EQ(a.recno(), kCrossing);
    EXPECT_EQ(field("PAD").str(), want) << "by the index";
    // A reader completes nothing: the record stays torn on file until a
    // writable station holds it.
    EXPECT_EQ(read_bytes(dir.file("T.DBF")).substr(static_cast<std::size_t>(kCrossingAt), kRecord), torn);
    work_areas().close_all();
  }
}

}  // namespace
}  // namespace xb::table
