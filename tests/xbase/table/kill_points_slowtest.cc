// A process killed just before each single file write of an operation in
// turn: an append, a batch of appends and a change of a record's keys (exclusive, and shared
// with another station that had the table open before the kill and appends
// ten more records after it; the change on a record inside a page of the
// file and on one that crosses a page), PACK and ZAP. The writes are counted through the runtime's file system; the
// child kills itself with SIGKILL just before write number k, and once after
// its last write, before the close (what it leaves between two operations:
// in exclusive use a key change's announcement stays until then). After every
// kill the table opens with its indexes in every mode without an error;
// after the next writable open every order holds every record, and nothing
// is left beside the table once it is closed. A changed record is wholly old
// or wholly new, and found under its key and no other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/bulk_append.h"
#include "xbase/table/errors.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::set_field;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;

// The machine's file system, killing its process just before write number
// `kill_at` once armed (pwrite, write, truncate and rename each count).
class KillPointFs final : public PosixFileSystem {
 public:
  // 0: disarmed.
  void arm(long kill_at) {
    kill_at_ = kill_at;
    writes_ = 0;
    armed_ = kill_at > 0;
  }
  long writes() const { return writes_; }
  long pwrite(int fd, const void* buf, std::size_t n, std::int64_t offset) override {
    before_write();
    return PosixFileSystem::pwrite(fd, buf, n, offset);
  }
  long write(int fd, const void* buf, std::size_t n) override {
    before_write();
    return PosixFileSystem::write(fd, buf, n);
  }
  int truncate(int fd, std::int64_t size) override {
    before_write();
    return PosixFileSystem::truncate(fd, size);
  }
  int rename(const std::string& from, const std::string& to) override {
    before_write();
    return PosixFileSystem::rename(from, to);
  }

 private:
  void before_write() {
    if (armed_ && ++writes_ == kill_at_) ::raise(SIGKILL);
  }
  bool armed_ = false;
  long kill_at_ = 0;
  long writes_ = 0;
};

enum class KillOp {
  ExclusiveAppend,
  SharedAppend,
  ExclusiveBatch,
  SharedBatch,
  ExclusiveKeyChange,
  SharedKeyChange,
  Pack,
  Zap
};

struct KillCase {
  const char* name;
  KillOp op;
  std::uint32_t changed = 0;  // the record a key change changes
};

bool kill_op_shared(KillOp op) {
  return op == KillOp::SharedAppend || op == KillOp::SharedBatch || op == KillOp::SharedKeyChange;
}

const char* const kKillIndexes[] = {"BYID.NTX", "BYGRP.NTX"};

std::vector<std::string> kill_index_files(const TempDir& dir) {
  return {dir.file(kKillIndexes[0]), dir.file(kKillIndexes[1])};
}

std::string kill_id(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "K%07d", n);
  return b;
}

void fill_kill_record(int n) {
  set_field("ID", Value(kill_id(n)));
  set_field("GRP", Value(std::to_string(n % 7)));
  set_field("NOTE", Value(std::string(120, static_cast<char>('a' + n % 26))));
}

// What a key change makes of record n: every field new, both keys moved.
std::string changed_kill_id(int n) { return "J" + kill_id(n).substr(1); }
void change_kill_record(int n) {
  set_field("ID", Value(changed_kill_id(n)));
  set_field("GRP", Value(std::to_string(n % 7 + 10)));
  set_field("NOTE", Value(std::string(120, 'Z')));
}

// T.DBF: 60 records (every fifth deleted), indexed by ID and by GRP+ID.
void make_kill_table(const TempDir& dir) {
  ASSERT_TRUE(create_table(dir.file("T.DBF"), {{"ID", 'C', 8, 0}, {"GRP", 'C', 4, 0}, {"NOTE", 'C', 120, 0}}));
  ASSERT_TRUE(::xb::testing::use(dir.file("T.DBF")));
  WorkArea& a = current_table();
  for (int n = 1; n <= 60; ++n) {
    a.append();
    fill_kill_record(n);
    if (n % 5 == 0) a.remove();
  }
  const char* keys[] = {"ID", "GRP+ID"};
  for (int i = 0; i < 2; ++i) {
    IndexSpec s;
    s.path = dir.file(kKillIndexes[i]);
    s.key = keys[i];
    s.additive = true;
    ASSERT_TRUE(a.create_index(s));
  }
  work_areas().close_all();
}

// The child: opens the table, says it is ready, waits for the word, then
// runs the operation with the kill armed. Reports its write count when the
// operation ends without the kill.
[[noreturn]] void kill_point_child(const TempDir& dir, const KillCase& kc, long kill_at, int ready_fd, int go_fd,
                                   int report_fd) {
  const KillOp op = kc.op;
  int status = 0;
  {
    TestRuntime t;
    auto fs = std::make_unique<KillPointFs>();
    KillPointFs& killer = *fs;
    t.runtime.set_fs(std::move(fs));
    try {
      const bool shared = kill_op_shared(op);
      if (!::xb::testing::use(dir.file("T.DBF"), "T", shared, false, kill_index_files(dir))) ::_exit(3);
      WorkArea& a = current_table();
      char c = 'r';
      (void)!::write(ready_fd, &c, 1);
      (void)!::read(go_fd, &c, 1);
      killer.arm(kill_at);
      switch (op) {
        case KillOp::ExclusiveAppend:
        case KillOp::SharedAppend:
          a.append();
          fill_kill_record(61);
          a.flush();
          if (shared) a.unlock();
          break;
        case KillOp::ExclusiveBatch:
        case KillOp::SharedBatch: {
          // Twelve records whose keys go in together (under the file lock
          // when shared).
          if (shared && !a.lock_file()) ::_exit(4);
          BulkAppend bulk(a);
          for (int n = 61; n <= 72; ++n) {
            a.append(false);
            fill_kill_record(n);
          }
          bulk.finish();
          if (shared) a.unlock();
          break;
        }
        case KillOp::ExclusiveKeyChange:
        case KillOp::SharedKeyChange:
          a.go_to(kc.changed);
          if (shared && !a.lock_record(0, true)) ::_exit(4);
          change_kill_record(static_cast<int>(kc.changed));
          a.flush();
          if (shared) a.unlock();
          break;
        case KillOp::Pack: a.pack(); break;
        case KillOp::Zap: a.zap(); break;
      }
      const long writes = killer.writes();
      killer.arm(0);  // the close is not counted
      (void)!::write(report_fd, &writes, sizeof writes);
      // Killed after its last write, before the close: what a writer leaves
      // between two operations.
      if (kill_at == writes + 1) ::raise(SIGKILL);
      work_areas().close_all();
    } catch (const ErrorException& e) {
      std::fprintf(stderr, "child: %s\n", e.error.summary().c_str());
      status = 2;
    }
  }
  ::_exit(status);
}

// Walks every order of the current area; returns the steps of each.
std::vector<std::uint32_t> walk_orders(WorkArea& a) {
  std::vector<std::uint32_t> steps;
  for (int n = 1; n <= a.order_count(); ++n) {
    a.set_order(n);
    std::uint32_t s = 0;
    for (a.go_top(); !a.eof() && s <= a.lastrec(); a.skip(1)) ++s;
    steps.push_back(s);
  }
  return steps;
}

// Opens the table with its indexes in the mode given and walks every order;
// returns the error, if any, as text.
std::string open_and_walk(const TempDir& dir, bool shared, bool readonly, std::vector<std::uint32_t>* steps = nullptr,
                          std::uint32_t* count = nullptr) {
  std::string problem;
  try {
    if (!::xb::testing::use(dir.file("T.DBF"), "", shared, readonly, kill_index_files(dir))) {
      problem = "the open failed";
    } else {
      WorkArea& a = current_table();
      const std::vector<std::uint32_t> s = walk_orders(a);
      if (steps) *steps = s;
      if (count) *count = a.lastrec();
    }
  } catch (const ErrorException& e) {
    problem = e.error.summary();
  }
  return problem;
}

// Copies the files of `from` into `to` (replacing what is there).
void copy_kill_files(const std::string& from, const std::string& to) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(to, ec)) std::filesystem::remove(e.path(), ec);
  for (const auto& e : std::filesystem::directory_iterator(from)) {
    std::filesystem::copy_file(e.path(), to + "/" + e.path().filename().string());
  }
}

// The changed record, read by a fresh open: wholly old or wholly new, and
// found by its ID under that ID alone (once a writable open has been).
void check_changed_record_in(WorkArea& a, std::uint32_t recno, bool keyed);

void check_changed_record(const TempDir& dir, std::uint32_t recno, bool keyed) {
  try {
    ASSERT_TRUE(::xb::testing::use(dir.file("T.DBF"), "", true, true, kill_index_files(dir)));
    check_changed_record_in(current_table(), recno, keyed);
  } catch (const ErrorException& e) {
    ADD_FAILURE() << e.error.summary();
  }
  work_areas().close(work_areas().current_number());
}

void check_changed_record_in(WorkArea& a, std::uint32_t recno, bool keyed) {
  a.go_to(recno);
  const int n = static_cast<int>(recno);
  const std::string id = a.get(a.field_index("ID")).str();
  const std::string grp = a.get(a.field_index("GRP")).str();
  const std::string note = a.get(a.field_index("NOTE")).str();
  const bool now_new = id == changed_kill_id(n);
  if (now_new) {
    EXPECT_EQ(grp, std::to_string(n % 7 + 10) + "  ");
    EXPECT_EQ(note, std::string(120, 'Z'));
  } else {
    EXPECT_EQ(id, kill_id(n));
    EXPECT_EQ(grp, std::to_string(n % 7) + "   ");
    EXPECT_EQ(note, std::string(120, static_cast<char>('a' + n % 26)));
  }
  if (keyed) {
    a.set_order(1);
    EXPECT_TRUE(a.seek(Value(id)));
    EXPECT_EQ(a.recno(), recno);
    EXPECT_FALSE(a.seek(Value(now_new ? kill_id(n) : changed_kill_id(n))));
  }
}

std::vector<std::string> kill_dir_names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(TableKillPoints, EveryWriteOfAnAppendAKeyChangePackAndZap) {
  TestRuntime t;
  TempDir pristine;
  make_kill_table(pristine);
  const std::vector<std::string> files = kill_dir_names(pristine);
  {
    ASSERT_TRUE(::xb::testing::use(pristine.file("T.DBF")));
    const dbf::Header& h = current_table().dbf().header();
    const auto page_of = [&](std::uint32_t r, int past) { return (h.header_length + (r - 1) * h.record_length + past) / 4096; };
    EXPECT_NE(page_of(30, 0), page_of(30, h.record_length - 1));
    EXPECT_EQ(page_of(12, 0), page_of(12, h.record_length - 1));
    work_areas().close_all();
  }
  TempDir dir;
  const KillCase cases[] = {
      {"exclusive append", KillOp::ExclusiveAppend},
      {"shared append", KillOp::SharedAppend},
      {"exclusive batch of appends", KillOp::ExclusiveBatch},
      {"shared batch of appends", KillOp::SharedBatch},
      // Record 30 crosses the first 4 KiB page of the file; 12 does not.
      {"exclusive key change", KillOp::ExclusiveKeyChange, 12},
      {"exclusive key change, record across a page", KillOp::ExclusiveKeyChange, 30},
      {"shared key change", KillOp::SharedKeyChange, 12},
      {"shared key change, record across a page", KillOp::SharedKeyChange, 30},
      {"PACK", KillOp::Pack},
      {"ZAP", KillOp::Zap},
  };
  for (const KillCase& kc : cases) {
    long kill_points = 0;
    for (long at = 1; at < 400; ++at) {
      SCOPED_TRACE(std::string(kc.name) + ", killed before write " + std::to_string(at));
      copy_kill_files(pristine.path, dir.path);
      int ready[2], go[2], report[2];
      ASSERT_EQ(::pipe(ready), 0);
      ASSERT_EQ(::pipe(go), 0);
      ASSERT_EQ(::pipe(report), 0);
      const pid_t pid = ::fork();
      if (pid == 0) kill_point_child(dir, kc, at, ready[1], go[0], report[1]);
      ::close(ready[1]);
      ::close(go[0]);
      ::close(report[1]);
      char c = 0;
      ASSERT_EQ(::read(ready[0], &c, 1), 1);
      // Another station that has the table open before the kill.
      const bool other = kill_op_shared(kc.op);
      if (other) {
        ASSERT_TRUE(::xb::testing::use(dir.file("T.DBF"), "OTHER", true, false, kill_index_files(dir)));
      }
      (void)!::write(go[1], &c, 1);
      int status = 0;
      ::waitpid(pid, &status, 0);
      long writes = 0;
      const bool finished = ::read(report[0], &writes, sizeof writes) == sizeof writes;
      ::close(ready[0]);
      ::close(go[1]);
      ::close(report[0]);
      if (finished && !WIFSIGNALED(status)) {
        work_areas().close_all();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(writes, at - 2);
        break;
      }
      if (finished) {
        EXPECT_EQ(writes, at - 1);
      }
      ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed: " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
      ++kill_points;
      if (kc.changed) check_changed_record(dir, kc.changed, false);
      // Right after the kill, before any writer: readers open and walk.
      {
        const int before = work_areas().current_number();
        EXPECT_EQ(open_and_walk(dir, true, true), "");
        if (work_areas().current_number() != before) work_areas().close(work_areas().current_number());
      }
      if (other) {
        // The other station goes on: ten appends, then it closes.
        work_areas().select(work_areas().number_of("OTHER"));
        WorkArea& b = current_table();
        for (int n = 62; n <= 71; ++n) {
          ASSERT_TRUE(b.append());
          fill_kill_record(n);
          b.unlock();
        }
      }
      work_areas().close_all();
      EXPECT_EQ(open_and_walk(dir, false, true), "");
      work_areas().close_all();
      // The next writable open completes what the kill left.
      std::vector<std::uint32_t> steps;
      std::uint32_t count = 0;
      EXPECT_EQ(open_and_walk(dir, true, false, &steps, &count), "");
      for (std::uint32_t s : steps) EXPECT_EQ(s, count);
      work_areas().close_all();
      EXPECT_EQ(open_and_walk(dir, false, true, &steps, &count), "");
      for (int n = 1; n <= 2 && n <= current_table().order_count(); ++n) {
        EXPECT_EQ(::xb::testing::error_of_call([&] { current_table().verify_order(n); }).gen_code, ErrorCode::None);
      }
      for (std::uint32_t s : steps) EXPECT_EQ(s, count);
      work_areas().close_all();
      if (kc.changed) check_changed_record(dir, kc.changed, true);
      // No intent file once every station has closed it (a killed
      // rebuild's own file beside is swept once it is a minute old).
      std::vector<std::string> names = kill_dir_names(dir);
      names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return is_temp_name(n); }), names.end());
      EXPECT_EQ(names, files);
    }
    std::printf("%s: %ld kill points\n", kc.name, kill_points);
    EXPECT_GT(kill_points, 3) << kc.name;
  }
}

}  // namespace
}  // namespace xb::table
