// The tree walk under H_DIRREC and remove_tree, on real trees: deep
// chains, links to "/" and to the tree's parent, dangling links, and
// directories another user cannot read (checked in a child that has dropped
// to uid 65534, since the tests run as root).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "framework/services/directories.h"
#include "framework/services/service_fixture.h"
#include "xbase/table/table_fixtures.h"

namespace services {
namespace {

using testing::ServiceRuntime;
namespace fs = std::filesystem;

std::vector<std::string> paths_of(const std::vector<ListingEntry>& list) {
  std::vector<std::string> out;
  for (const ListingEntry& e : list) out.push_back(e.path);
  return out;
}

// Runs `body` in a child process as uid 65534; its result is the exit code.
template <class Body>
int as_nobody(Body&& body) {
  // The child leaves through _exit, so it runs neither gtest's teardown nor the destructors of
  // objects it shares with the parent by copy, such as a TempDir whose tree the parent still has
  // to check.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The group is dropped before the user, because a process that has given up root may no longer
    // change its group. 99 keeps a failed drop apart from the 0 or 1 that the bodies below return.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // 98 stands for a child ended by a signal, so a crash in the body cannot pass for a result of 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST(TreeWalk, DeepTreesAreListedWhole) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  std::string path = dir.file("deep");
  fs::create_directory(path);
  // The += lengthens path in place, so after the loop it names the innermost of the 70 nested
  // directories, and the file goes there.
  for (int level = 0; level < 70; ++level) fs::create_directory(path += "/d");
  xb::testing::write_bytes(path + "/bottom.txt", "x");
  const std::vector<ListingEntry> list = H_DIRREC(dir.file("deep"));
  // 70 directories and one file make 71; the starting directory itself is not in the list. The
  // front entry is the outermost "d" and the back one the file, as a directory comes before its
  // contents.
  ASSERT_EQ(list.size(), 71u);
  EXPECT_EQ(list.back().path, path + "/bottom.txt");
  EXPECT_EQ(list.back().size, 1);
  EXPECT_EQ(list.front().attributes, "D");

  EXPECT_TRUE(remove_tree(dir.file("deep")));
  EXPECT_FALSE(fs::exists(dir.file("deep")));
}

TEST(TreeWalk, LinksAreListedAndNeverFollowed) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  const std::string tree = dir.file("tree");
  fs::create_directories(tree + "/sub");
  xb::testing::write_bytes(dir.file("outside.txt"), "keep");
  xb::testing::write_bytes(tree + "/sub/f.txt", "abc");
  fs::create_directory_symlink("/", tree + "/root");
  fs::create_directory_symlink(dir.path, tree + "/sub/up");
  fs::create_symlink(tree + "/nothing", tree + "/dangling");
  fs::create_symlink(dir.file("outside.txt"), tree + "/file_link");

  const std::vector<ListingEntry> list = H_DIRREC(tree);
  // Siblings come in name order and a directory comes just before its contents. The links "root"
  // and "up" have no entries below them, which is how the list shows that they were not entered.
  EXPECT_EQ(paths_of(list), (std::vector<std::string>{tree + "/dangling", tree + "/file_link", tree + "/root",
                                                      tree + "/sub", tree + "/sub/f.txt", tree + "/sub/up"}));
  EXPECT_EQ(list[0].size, 0);  // a dangling link: a file of size 0
  EXPECT_EQ(list[0].attributes, "");
  EXPECT_EQ(list[1].size, 4);  // a link to a file: the file's size
  EXPECT_EQ(list[2].attributes, "D");

  int erased = 0;
  // The eraser gets an open directory and a name within it. With flags 0 unlinkat removes a link
  // itself rather than its target and fails on a real directory, so the count covers
  // non-directories; "sub" and the tree go without passing through here.
  const TreeErase counting = [&](int fd, const std::string& name, const std::string&) {
    ++erased;
    return ::unlinkat(fd, name.c_str(), 0) == 0;
  };
  EXPECT_TRUE(remove_tree(tree, counting));
  EXPECT_EQ(erased, 5);  // three links, one file, and the link to the parent
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_EQ(xb::testing::read_bytes(dir.file("outside.txt")), "keep");
  EXPECT_TRUE(fs::is_directory("/usr"));
}

TEST(TreeWalk, RemovalRefusesLinksAndStopsAtTheFirstFailure) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  fs::create_directories(dir.file("real/a"));
  xb::testing::write_bytes(dir.file("real/a/x"), "x");
  fs::create_directory_symlink(dir.file("real"), dir.file("link"));
  // The link points to a real directory, yet as the starting point it is refused, and the file
  // behind it must survive.
  EXPECT_FALSE(remove_tree(dir.file("link")));
  EXPECT_TRUE(fs::exists(dir.file("real/a/x")));
  EXPECT_FALSE(remove_tree(dir.file("real/a/x")));  // not a directory
  EXPECT_FALSE(remove_tree(dir.file("none")));

  // An eraser that returns false makes the whole removal return false. "x" is the one file in the
  // tree, so with it kept, "a" and "real" stay as well.
  const TreeErase refusing = [](int, const std::string&, const std::string&) { return false; };
  EXPECT_FALSE(remove_tree(dir.file("real"), refusing));
  EXPECT_TRUE(fs::exists(dir.file("real/a/x")));
}

TEST(TreeWalk, ADirectorySwappedForALinkMeanwhileIsNotFollowed) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  // "b" is left empty so that fs::remove can take it away in the middle of the walk. "a.txt" comes
  // before "b" by name, so the swap happens before the walk gets to "b".
  fs::create_directories(dir.file("tree/b"));
  fs::create_directories(dir.file("outside"));
  xb::testing::write_bytes(dir.file("tree/a.txt"), "a");
  xb::testing::write_bytes(dir.file("outside/keep.txt"), "k");
  // While the first file goes, "b" becomes a link to a directory outside.
  const TreeErase swapping = [&](int fd, const std::string& name, const std::string&) {
    fs::remove(dir.file("tree/b"));
    fs::create_directory_symlink(dir.file("outside"), dir.file("tree/b"));
    return ::unlinkat(fd, name.c_str(), 0) == 0;
  };
  // The removal has to report failure on meeting a link where a directory stood. Following it
  // would have erased keep.txt.
  EXPECT_FALSE(remove_tree(dir.file("tree"), swapping));
  EXPECT_EQ(xb::testing::read_bytes(dir.file("outside/keep.txt")), "k");
}

TEST(TreeWalk, UnreadableDirectoriesAreSkippedByListingsAndStopRemoval) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  ::chmod(dir.path.c_str(), 0755);
  const std::string tree = dir.file("tree");
  fs::create_directories(tree + "/locked");
  fs::create_directories(tree + "/open");
  xb::testing::write_bytes(tree + "/locked/secret", "s");
  xb::testing::write_bytes(tree + "/open/o.txt", "o");
  // Everything is handed to the child's user, so that the mode 0 set on "locked" afterwards, and
  // not foreign ownership, is what keeps the child out of it.
  for (const auto& e : fs::recursive_directory_iterator(tree)) ::lchown(e.path().c_str(), 65534, 65534);
  ::chown(tree.c_str(), 65534, 65534);
  ::chmod((tree + "/locked").c_str(), 0);

  const int listed = as_nobody([&] {
    const std::vector<std::string> got = paths_of(H_DIRREC(tree));
    // "locked" is itself listed, since its parent can be read; only "secret" inside it is left
    // out, and the walk goes on to "open".
    const std::vector<std::string> want = {tree + "/locked", tree + "/open", tree + "/open/o.txt"};
    return got == want ? 0 : 1;
  });
  EXPECT_EQ(listed, 0);
  // The exit code is turned round: 0 means that remove_tree returned false. A child that failed
  // with 98 or 99 therefore fails the check too.
  const int removed = as_nobody([&] { return remove_tree(tree) ? 1 : 0; });
  EXPECT_EQ(removed, 0);
  EXPECT_TRUE(fs::exists(tree + "/locked/secret"));
  ::chmod((tree + "/locked").c_str(), 0755);
}

}  // namespace
}  // namespace services
