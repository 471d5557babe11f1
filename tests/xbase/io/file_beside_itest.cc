// Temporaries beside an export: one a killed writer left is swept by the
// next writer of the same name; one another process (or another writer of
// this process) is writing now, one too young to be sure of, and those of
// other names are left alone.
#include "xbase/io/file_beside.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <set>
#include <string>

#include "xbase/io/io_fixture.h"

namespace xb::io {
namespace {

using SweepBeside = testing::IoTest;

// A writer in a process of its own: it creates its temporary, writes
// `first`, says the temporary's name, and waits; told 'c', it writes
// `rest` and commits.
struct BesideWriter {
  pid_t pid = -1;
  int to_child = -1;
  std::string temporary;

  BesideWriter(const std::string& path, const std::string& first, const std::string& rest) {
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(down[1]);
      ::close(up[0]);
      PosixFileSystem fs;
      FileBeside file(path, fs, ".DBF");
      const bool wrote = file.fd() >= 0 && fs.write(file.fd(), first.data(), first.size()) == static_cast<long>(first.size());
      const std::string said = wrote ? file.temporary() + "\n" : "\n";
      if (::write(up[1], said.data(), said.size()) < 0) ::_exit(2);
      char go = 0;
      if (::read(down[0], &go, 1) != 1 || go != 'c') ::_exit(3);
      if (fs.write(file.fd(), rest.data(), rest.size()) != static_cast<long>(rest.size())) ::_exit(4);
      ::_exit(file.commit() == 0 ? 0 : 5);
    }
    ::close(down[0]);
    ::close(up[1]);
    to_child = down[1];
    char c = 0;
    while (::read(up[0], &c, 1) == 1 && c != '\n') temporary += c;
    ::close(up[0]);
  }
  ~BesideWriter() {
    if (to_child >= 0) ::close(to_child);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  void kill() {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  int commit() {
    if (::write(to_child, "c", 1) != 1) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

void backdate_beside(const std::string& path) {
  const ::utimbuf old{std::time(nullptr) - 3600, std::time(nullptr) - 3600};
  ASSERT_EQ(::utime(path.c_str(), &old), 0) << path;
}

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  PosixFileSystem fs;
  std::vector<DirEntry> entries;
  fs.list(dir, entries);
  for (const DirEntry& e : entries) names.insert(e.name);
  return names;
}

std::string base_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

TEST_F(SweepBeside, OnlyWhatAKilledWriterLeftIsSwept) {
  const std::string target = path("A001.DBF");
  make_file("A001.DBF", "old");
  BesideWriter killed(target, "half of it", "");
  BesideWriter live(target, "the live ", "export");
  ASSERT_FALSE(killed.temporary.empty());
  ASSERT_FALSE(live.temporary.empty());
  killed.kill();
  PosixFileSystem fs;
  FileBeside mine(target, fs, ".DBF");  // a writer of this process
  ASSERT_GE(mine.fd(), 0);
  // Old enough, all of them: only their locks tell them apart.
  for (const std::string& t : {killed.temporary, live.temporary, mine.temporary()}) backdate_beside(t);
  // Not ours, or of another name: never touched, however old.
  for (const char* other : {"A001.DBF.~abc.DBF", "A001.DBF.~abcdefgh", "A002.DBF.~abcdefgh.DBF", "A001.DBF.~ABCDEFGH.DBF"}) {
    make_file(other, "x");
    backdate_beside(path(other));
  }
  // Abandoned just now (or not locked yet): too young to be sure of.
  make_file("A001.DBF.~youngxyz.DBF", "x");

  EXPECT_EQ(sweep_abandoned_beside(target, fs, ".DBF"), 1);
  std::set<std::string> names = names_in(dir());
  EXPECT_FALSE(names.contains(base_name(killed.temporary)));
  for (const std::string& t : {live.temporary, mine.temporary()}) EXPECT_TRUE(names.contains(base_name(t))) << t;
  EXPECT_EQ(names.size(), 1u + 2u + 4u + 1u);  // A001.DBF, the two writers, the others, the young one
  EXPECT_EQ(contents("A001.DBF"), "old");

  // Both writers still commit; the last one's file stands.
  ASSERT_EQ(fs.write(mine.fd(), "mine", 4), 4);
  EXPECT_EQ(mine.commit(), 0);
  EXPECT_EQ(contents("A001.DBF"), "mine");
  EXPECT_EQ(live.commit(), 0);
  EXPECT_EQ(contents("A001.DBF"), "the live export");

  // The next writer of the name sweeps before it writes: a leftover once
  // young is swept when it is old.
  backdate_beside(path("A001.DBF.~youngxyz.DBF"));
  {
    FileBeside next(target, fs, ".DBF");
    EXPECT_FALSE(exists("A001.DBF.~youngxyz.DBF"));
  }
  names = names_in(dir());
  EXPECT_EQ(names.size(), 1u + 4u);
}

// The temporaries earlier builds left ("NAME.~" + process + "_" + count,
// never locked): a save without suffix sweeps them once a day old, not
// before; other names alike and the sweep of a suffixed name leave them.
TEST_F(SweepBeside, AnEarlierBuildsTemporaryIsSweptOnlyWhenADayOld) {
  const std::string target = path("NOTE.TXT");
  make_file("NOTE.TXT", "old");
  const auto aged = [&](const char* name, std::time_t seconds) {
    make_file(name, "x");
    const ::utimbuf when{std::time(nullptr) - seconds, std::time(nullptr) - seconds};
    ASSERT_EQ(::utime(path(name).c_str(), &when), 0) << name;
  };
  constexpr std::time_t kDay = 24 * 3600;
  aged("NOTE.TXT.~4242_0", kDay + 60);
  aged("NOTE.TXT.~17_12", 3 * kDay);
  aged("NOTE.TXT.~4243_1", kDay - 3600);  // an hour short of a day
  for (const char* other : {"NOTE.TXT.~4242_", "NOTE.TXT.~_0", "NOTE.TXT.~42a_0", "NOTE.TXT.~42_0.DBF", "NOTE.TX.~42_0",
                            "NOTE.TXT.~42-0"}) {
    aged(other, 3 * kDay);
  }
  PosixFileSystem fs;
  EXPECT_EQ(sweep_abandoned_beside(target, fs, ".DBF"), 0);
  EXPECT_EQ(sweep_abandoned_beside(target, fs), 2);
  const std::set<std::string> names = names_in(dir());
  EXPECT_FALSE(names.contains("NOTE.TXT.~4242_0"));
  EXPECT_FALSE(names.contains("NOTE.TXT.~17_12"));
  EXPECT_TRUE(names.contains("NOTE.TXT.~4243_1"));
  EXPECT_EQ(names.size(), 1u + 1u + 6u);
  EXPECT_EQ(contents("NOTE.TXT"), "old");
}

}  // namespace
}  // namespace xb::io
