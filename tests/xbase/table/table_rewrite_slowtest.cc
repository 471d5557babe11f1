// A rewrite killed just before each rename of its swap in turn (and once
// while it fills the new table): after the sweep of the staging directory
// the table opens with its index and holds every record, with the old
// structure or the new one whole, never a mix, and nothing is left beside
// it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/test_runtime.h"
#include "xbase/blanks.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/table/table_rewrite.h"

namespace xb::table {
namespace {

using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;

// Kills its process just before rename number `kill_at` (0: never).
class RewriteKiller final : public PosixFileSystem {
 public:
  long kill_at = 0;
  long renames = 0;
  int rename(const std::string& from, const std::string& to) override {
    if (kill_at > 0 && ++renames == kill_at) ::raise(SIGKILL);
    return PosixFileSystem::rename(from, to);
  }
};

void make_rewrite_kill_table(const TempDir& dir) {
  ASSERT_TRUE(create_table(dir.file("T.DBF"), {{"CODE", 'C', 6, 0}, {"NOTE", 'M', 10, 0}}));
  ASSERT_TRUE(::xb::testing::use(dir.file("T.DBF"), "T"));
  WorkArea& a = current_table();
  for (int n = 1; n <= 8; ++n) {
    a.append();
    a.put(0, Value("C" + std::to_string(n)));
    a.put(1, Value("memo " + std::to_string(n)));
  }
  IndexSpec s;
  s.path = dir.file("T1.NTX");
  s.key = "CODE";
  ASSERT_TRUE(a.create_index(s));
  work_areas().close_all();
}

// The child: the rewrite with the kill armed; exits 0 when it completed.
[[noreturn]] void rewrite_kill_child(const TempDir& dir, long kill_at) {
  int status = 1;
  {
    TestRuntime t;
    auto fs = std::make_unique<RewriteKiller>();
    fs->kill_at = kill_at;
    t.runtime.set_fs(std::move(fs));
    if (::xb::testing::use(dir.file("T.DBF"), "T", false, false, {dir.file("T1.NTX")})) {
      RewritePlan p;
      p.structure = {{"CODE", 'C', 6, 0}, {"EXTRA", 'N', 4, 0}, {"NOTE", 'M', 10, 0}};
      p.indexes = {{dir.file("T1.NTX"), "CODE", "", false}};
      status = rewrite_table(current_table(), p).done ? 0 : 2;
      work_areas().close_all();
    }
  }
  ::_exit(status);
}

TEST(TableRewriteKill, EveryRenameOfTheSwap) {
  TestRuntime t;
  bool completed = false;
  for (long at = 1; at <= 12 && !completed; ++at) {
    SCOPED_TRACE("killed before rename " + std::to_string(at));
    TempDir dir;
    make_rewrite_kill_table(dir);
    const pid_t pid = ::fork();
    if (pid == 0) rewrite_kill_child(dir, at);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    completed = WIFEXITED(status);
    if (completed) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    const RewriteOutcome swept = sweep_rewrite_leftovers(dir.file("T.DBF"));
    EXPECT_TRUE(swept.done) << swept.problem;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
      EXPECT_EQ(e.path().filename().string().find(".~rw"), std::string::npos) << e.path();
    }
    ASSERT_TRUE(::xb::testing::use(dir.file("T.DBF"), "T", false, false, {dir.file("T1.NTX")}));
    WorkArea& a = current_table();
    const bool rewritten = a.field_index("EXTRA") >= 0;
    if (completed) {
      EXPECT_TRUE(rewritten);
    }
    EXPECT_EQ(a.lastrec(), 8u);
    int seen = 0;
    for (a.go_top(); !a.eof(); a.skip(1)) {
      ++seen;
      EXPECT_EQ(a.get(a.field_index("NOTE")).str(), "memo " + xb::trim(a.get(0).str()).substr(1)) << rewritten;
    }
    EXPECT_EQ(seen, 8) << rewritten;
    work_areas().close_all();
  }
  EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace xb::table
