// A save through replace_file (memo_write) killed before its rename leaves
// its temporary beside the file; the next save of the file removes it once
// it is a minute old, and never the temporary of a save still going on in
// another process, however old, nor one too young to be sure of.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "xbase/filesystem.h"
#include "xbase/io/files.h"
#include "xbase/io/io_fixture.h"

namespace xb::io {
namespace {

using ReplaceFileLeftovers = testing::IoTest;

// The machine's file system, stopping its process at the rename of a save:
// killed there, or said ready on `ready` and held until `go` says on.
class RenameStoppingFileSystem final : public PosixFileSystem {
 public:
  RenameStoppingFileSystem(bool kill, int ready, int go) : kill_(kill), ready_(ready), go_(go) {}
  int rename(const std::string& from, const std::string& to) override {
    if (kill_) ::kill(::getpid(), SIGKILL);
    char c = 'R';
    if (::write(ready_, &c, 1) != 1 || ::read(go_, &c, 1) != 1) ::_exit(6);
    return PosixFileSystem::rename(from, to);
  }

 private:
  bool kill_;
  int ready_, go_;
};

// A saver process writing `text` over `path` through memo_write, stopped at
// its rename: killed there, or holding on until go().
struct StoppedSaver {
  pid_t pid = -1;
  int go_fd = -1;

  StoppedSaver(const std::string& path, const std::string& text, bool kill) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(up[0]);
      ::close(down[1]);
      rt().set_fs(std::make_unique<RenameStoppingFileSystem>(kill, up[1], down[0]));
      ::_exit(memo_write(path, text) ? 0 : 5);
    }
    ::close(up[1]);
    ::close(down[0]);
    go_fd = down[1];
    char c = 0;
    if (!kill && ::read(up[0], &c, 1) != 1) ADD_FAILURE() << "the live saver never reached its rename";
    ::close(up[0]);
  }
  ~StoppedSaver() {
    if (go_fd >= 0) ::close(go_fd);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  // The saver's end: its exit code, or minus the signal that ended it.
  int end() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
  }
  int go() {
    if (::write(go_fd, "g", 1) != 1) return -1;
    return end();
  }
};

std::vector<std::string> temporaries_of(const std::string& dir, const std::string& name) {
  PosixFileSystem fs;
  std::vector<DirEntry> entries;
  fs.list(dir, entries);
  std::vector<std::string> found;
  for (const DirEntry& e : entries) {
    if (e.name.starts_with(name + ".~")) found.push_back(e.name);
  }
  return found;
}

void backdate_leftover(const std::string& path) {
  const ::utimbuf old{std::time(nullptr) - 3600, std::time(nullptr) - 3600};
  ASSERT_EQ(::utime(path.c_str(), &old), 0) << path;
}

TEST_F(ReplaceFileLeftovers, AKilledSaversTemporaryIsSweptALiveOnesNever) {
  make_file("NOTE.TXT", "old");
  const std::string target = path("NOTE.TXT");

  StoppedSaver killed(target, "killed before its rename", true);
  ASSERT_EQ(killed.end(), -SIGKILL);
  EXPECT_EQ(contents("NOTE.TXT"), "old");
  const std::vector<std::string> left = temporaries_of(dir(), "NOTE.TXT");
  ASSERT_EQ(left.size(), 1u) << "the killed save leaves its temporary";
  EXPECT_EQ(contents(left[0]), "killed before its rename");

  // Too young to be sure of: a save now leaves it.
  ASSERT_TRUE(memo_write(target, "first save"));
  EXPECT_EQ(temporaries_of(dir(), "NOTE.TXT"), left);

  StoppedSaver live(target, "the live save", false);
  std::vector<std::string> both = temporaries_of(dir(), "NOTE.TXT");
  ASSERT_EQ(both.size(), 2u);
  for (const std::string& t : both) backdate_leftover(path(t));

  // Old enough, both: only the lock tells the live saver's apart.
  ASSERT_TRUE(memo_write(target, "second save"));
  EXPECT_EQ(contents("NOTE.TXT"), "second save");
  const std::vector<std::string> after = temporaries_of(dir(), "NOTE.TXT");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after[0], left[0]) << "the killed saver's temporary is gone";
  EXPECT_EQ(contents(after[0]), "the live save");

  // The live saver still saves, and leaves nothing behind.
  EXPECT_EQ(live.go(), 0);
  EXPECT_EQ(contents("NOTE.TXT"), "the live save");
  EXPECT_TRUE(temporaries_of(dir(), "NOTE.TXT").empty());
}

}  // namespace
}  // namespace xb::io
