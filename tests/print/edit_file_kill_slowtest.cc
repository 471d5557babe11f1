// H_EDITFILE's save killed at every moment. A saver process reads a text
// file as the editor does and saves a new text over it (lock, identity
// check, temporary file, write, sync, rights, rename):
//
//   every write point: a file system that sends SIGKILL to the saver at its
//     k-th mutating call (create, write, sync, chmod, rename, unlink), just
//     before the call, half-way through a write, and just after the call;
//   random times: the saver killed by this process after a random delay
//     (the seed is printed).
//
// After each kill the file holds the old text whole or the new text whole,
// never a mix or a cut, and the next station's save (a new process) goes
// through: the dead saver's lock went with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "print/edit_file.h"
#include "support/test_runtime.h"
#include "xbase/filesystem.h"
#include "xbase/runtime.h"
#include "xbase/table/table_fixtures.h"

namespace print {
namespace {

enum class KillAt { kBefore, kHalfWay, kAfter };

// The machine's file system, killing its process at the k-th mutating call
// once counting has begun.
class SaveKillingFileSystem final : public xb::PosixFileSystem {
 public:
  SaveKillingFileSystem(long k, KillAt at) : k_(k), at_(at) {}
  void start() { counting_ = true; }
  long calls() const { return calls_; }

  // Whether this call is the k-th.
  bool hit_next(bool mutating) {
    hit_ = counting_ && mutating && ++calls_ == k_;
    return hit_;
  }
  template <class Fn>
  auto around_hit(Fn&& fn) {
    if (hit_ && at_ != KillAt::kAfter) ::kill(::getpid(), SIGKILL);
    auto r = fn();
    if (hit_ && at_ == KillAt::kAfter) ::kill(::getpid(), SIGKILL);
    return r;
  }
  template <class Fn>
  auto around(bool mutating, Fn&& fn) {
    hit_next(mutating);
    return around_hit(std::forward<Fn>(fn));
  }

  int open(const std::string& path, int flags, unsigned mode) override {
    const bool creates = (flags & (O_CREAT | O_TRUNC)) != 0;
    return around(creates, [&] { return PosixFileSystem::open(path, flags, mode); });
  }
  long write(int fd, const void* buf, std::size_t n) override {
    if (hit_next(true) && at_ == KillAt::kHalfWay) {
      (void)PosixFileSystem::write(fd, buf, n / 2);
      ::kill(::getpid(), SIGKILL);
    }
    return around_hit([&] { return PosixFileSystem::write(fd, buf, n); });
  }
  long pwrite(int fd, const void* buf, std::size_t n, std::int64_t offset) override {
    return around(true, [&] { return PosixFileSystem::pwrite(fd, buf, n, offset); });
  }
  int sync(int fd) override { return around(true, [&] { return PosixFileSystem::sync(fd); }); }
  int truncate(int fd, std::int64_t size) override {
    return around(true, [&] { return PosixFileSystem::truncate(fd, size); });
  }
  int chmod(const std::string& path, unsigned mode) override {
    return around(true, [&] { return PosixFileSystem::chmod(path, mode); });
  }
  int unlink(const std::string& path) override {
    return around(true, [&] { return PosixFileSystem::unlink(path); });
  }
  int rename(const std::string& from, const std::string& to) override {
    return around(true, [&] { return PosixFileSystem::rename(from, to); });
  }

 private:

  long k_;
  KillAt at_;
  bool counting_ = false;
  bool hit_ = false;
  long calls_ = 0;
};

// Texts near the editor's limit, so a write is a large one.
const std::string& old_text() {
  static const std::string t = [] {
    std::string s;
    for (int i = 0; s.size() < 50000; ++i) s += "vechi " + std::to_string(i) + "\tlinia\r\n";
    return s;
  }();
  return t;
}
const std::string& new_text() {
  static const std::string t = [] {
    std::string s;
    for (int i = 0; s.size() < 58000; ++i) s += "nou " + std::to_string(i) + " rindul scris\r\n";
    return s;
  }();
  return t;
}

// The saver: reads `path`, says so on `ready_fd` (when given), saves `text`
// (the new text by default); exit 0 when saved. With `k` > 0 its file system kills it there; it
// prints how many mutating calls the save made.
[[noreturn]] void saver(const std::string& path, long k, KillAt at, int ready_fd,
                        const std::string& text = new_text()) {
  int code = 0;
  try {
    xb::testing::TestRuntime t;
    auto owned = std::make_unique<SaveKillingFileSystem>(k, at);
    SaveKillingFileSystem* killing = owned.get();
    xb::rt().set_fs(std::move(owned));
    ReadFile r = read_for_edit(path);
    if (r.error != 0) ::_exit(3);
    if (ready_fd >= 0) {
      const char c = 'R';
      (void)!::write(ready_fd, &c, 1);
    }
    killing->start();
    code = save_edited_file(path, r.bytes, r.identity, text) == EditSave::kSaved ? 0 : 4;
    if (ready_fd < 0) std::printf("%ld\n", killing->calls());
  } catch (...) {
    code = 2;
  }
  std::fflush(stdout);
  ::_exit(code);
}

// The saver's end: its exit code, or minus the signal that ended it.
int ended(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

struct KillDir {
  KillDir() { path = dir.path + "/NOTE.TXT"; }
  void reset() const { std::ofstream(path, std::ios::binary | std::ios::trunc) << old_text(); }
  // The file after a kill: whole, old or new; then another station's save
  // goes through.
  void check(const std::string& label, int& olds, int& news) const {
    const std::string now = xb::testing::read_bytes(path);
    if (now == old_text()) {
      ++olds;
    } else if (now == new_text()) {
      ++news;
    } else {
      ADD_FAILURE() << label << ": the file is neither text whole (" << now.size() << " bytes)";
      return;
    }
    const pid_t next = ::fork();
    const std::string theirs = "the next station's text\r\n";
    if (next == 0) saver(path, 0, KillAt::kBefore, -2, theirs);
    EXPECT_EQ(ended(next), 0) << label << ": the next save";
    EXPECT_EQ(xb::testing::read_bytes(path), theirs) << label;
  }
  xb::testing::TempDir dir;
  std::string path;
};

TEST(EditFileKill, EveryWritePointLeavesTheOldOrTheNewTextWhole) {
  KillDir d;
  int olds = 0, news = 0, kills = 0;
  for (KillAt at : {KillAt::kBefore, KillAt::kHalfWay, KillAt::kAfter}) {
    for (long k = 1; k < 50; ++k) {
      d.reset();
      int pipe_fds[2];
      ASSERT_EQ(::pipe(pipe_fds), 0);
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::dup2(pipe_fds[1], 1);
        saver(d.path, k, at, -1);
      }
      ::close(pipe_fds[1]);
      std::string out;
      char buf[64];
      for (long n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
      ::close(pipe_fds[0]);
      const int code = ended(pid);
      const std::string label = "kill point " + std::to_string(k) + " mode " + std::to_string(static_cast<int>(at));
      if (code == 0) {
        // Fewer calls than k: the save ran to its end.
        EXPECT_LT(std::stol(out.empty() ? "0" : out), k) << label;
        EXPECT_EQ(xb::testing::read_bytes(d.path), new_text()) << label;
        break;
      }
      ASSERT_EQ(code, -SIGKILL) << label;
      ++kills;
      d.check(label, olds, news);
    }
  }
  // The save has points on both sides of its rename.
  EXPECT_GT(kills, 6);
  EXPECT_GT(olds, 0);
  EXPECT_GT(news, 0);
}

TEST(EditFileKill, KilledAtRandomTimes) {
  KillDir d;
  const unsigned seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_us(0, 3000);
  int olds = 0, news = 0;
  for (int round = 0; round < 20; ++round) {
    d.reset();
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(pipe_fds[0]);
      saver(d.path, 0, KillAt::kBefore, pipe_fds[1]);
    }
    ::close(pipe_fds[1]);
    char c = 0;
    ASSERT_EQ(::read(pipe_fds[0], &c, 1), 1);
    ::close(pipe_fds[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(pid, SIGKILL);
    const int code = ended(pid);
    ASSERT_TRUE(code == 0 || code == -SIGKILL) << code;
    d.check("seed " + std::to_string(seed) + " round " + std::to_string(round), olds, news);
  }
  EXPECT_EQ(olds + news, 20);
}

}  // namespace
}  // namespace print
