// Finding a table's file by a name that differs from it in case: the usual
// spellings are tried by name, the directory is read only for the others,
// and a directory of a matching name is never taken for a file.
#include <gtest/gtest.h>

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
  int listings = 0;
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

}  // namespace
}  // namespace xb::table
