// Finding a table's file by a name that differs from it in case: the usual
// spellings are tried by name, the directory is read only for the others,
// and a directory of a matching name is never taken for a file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "xbase/filesystem.h"
#include "xbase/table/file.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::TempDir;
using ::xb::testing::write_bytes;

class ListingCountFs final : public PosixFileSystem {
 public:
  int list(const std::string& dir, std::vector<DirEntry>& out) override {
    ++listings;
    return PosixFileSystem::list(dir, out);
  }
  int stat(const std::string& path, struct ::stat* st) override {
    ++stats;
    return PosixFileSystem::stat(path, st);
  }
  int listings = 0;
  int stats = 0;
};

TEST(TableFileNames, UsualSpellingsAreFoundWithoutReadingTheDirectory) {
  struct Case {
    std::vector<std::string> on_disk;
    std::vector<std::string> directories;
    std::string asked;
    std::string found;  // "" when none
    bool listed;
  };
  const Case cases[] = {
      {{"CMPS.DBF"}, {}, "CMPS.dbf", "CMPS.DBF", false},
      {{"CMPS.DBF"}, {}, "cmps.dbf", "CMPS.DBF", false},
      {{"cmps.dbf"}, {}, "CMPS.DBF", "cmps.dbf", false},
      {{"CMPS.dbf"}, {}, "CMPS.dbf", "CMPS.dbf", false},
      {{"Cmps.Dbf"}, {}, "CMPS.dbf", "Cmps.Dbf", true},
      {{"OTHER.DBF"}, {}, "CMPS.dbf", "", true},
      // A directory of the capital spelling is no file: the listing finds
      // the mixed-case file beside it.
      {{"Cmps.dbf"}, {"CMPS.DBF"}, "cmps.dbf", "Cmps.dbf", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked + " -> " + c.found);
    TempDir dir;
    for (const std::string& f : c.on_disk) write_bytes(dir.path + "/" + f, "x");
    for (const std::string& d : c.directories) std::filesystem::create_directory(dir.path + "/" + d);
    ListingCountFs fs;
    const std::string found = find_file(fs, dir.path + "/" + c.asked);
    EXPECT_EQ(found, c.found.empty() ? std::string() : dir.path + "/" + c.found);
    EXPECT_EQ(fs.listings > 0, c.listed);
  }
}

// The spelling that worked in a directory is tried first there, and only
// tried: another station renaming the file to another case between two
// looks finds it still, by name, and the other files keep their spelling.
TEST(TableFileNames, TheSpellingThatWorkedIsTriedFirstAndOnlyTried) {
  TempDir dir;
  write_bytes(dir.path + "/CMPS.DBF", "x");
  write_bytes(dir.path + "/CMPS1.NTX", "x");
  ListingCountFs fs;
  EXPECT_EQ(find_file(fs, dir.path + "/CMPS.dbf"), dir.path + "/CMPS.DBF");
  fs.stats = 0;
  EXPECT_EQ(find_file(fs, dir.path + "/CMPS1.ntx"), dir.path + "/CMPS1.NTX");
  EXPECT_EQ(fs.stats, 1);

  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    const std::string from = dir.path + "/CMPS.DBF";
    const std::string to = dir.path + "/cmps.dbf";
    ::_exit(std::rename(from.c_str(), to.c_str()) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(find_file(fs, dir.path + "/CMPS.dbf"), dir.path + "/cmps.dbf");
  EXPECT_EQ(find_file(fs, dir.path + "/CMPS1.ntx"), dir.path + "/CMPS1.NTX");
  EXPECT_EQ(find_file(fs, dir.path + "/cmps.dbf"), dir.path + "/cmps.dbf");
  EXPECT_EQ(fs.listings, 0);
}

}  // namespace
}  // namespace xb::table
