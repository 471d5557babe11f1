/*
 * Runs the directory routines against real files in a temporary test directory and compares the
 * rows, codes and paths they return. A listing comes back as an array of rows with name, size,
 * date, time and attributes, and the helper below reduces it to names where only the selection and
 * order matter. The routines that change directories also record their result for ferror().
 */
#include "xbase/io/directories.h"

#include <sys/stat.h>

#include <ctime>
#include <vector>

#include "io_fixture.h"

namespace xb::io {
namespace {

using testing::CurrentDir;
using testing::IoTest;

using Directories = IoTest;

// The names of the rows DIRECTORY returns, in order.
std::vector<std::string> names(const Value& rows) {
  std::vector<std::string> out;
  for (const Value& row : rows.arr().items) out.push_back(row.arr().at1(1).str());
  return out;
}

using Names = std::vector<std::string>;

// A mask, the attribute letters and the names expected, in the order the listing gives them.
struct ListCase {
  std::string mask;  // after the test directory
  std::string attributes;
  Names expected;
};

// Masks ignore case, but the order is by byte, so capitals come before small letters. The mask *.*
// also takes names without a dot, while *. takes only those. Directories, with the two dot
// entries, appear only when D is given, which is why sub.* with HS finds nothing.
TEST_F(Directories, MasksAndTheDirectoryAttribute) {
  make_file("A.DBF", "12345");
  make_file("b.dbf", "");
  make_file("c.ntx", "");
  make_file("README", "");
  make_file(".hidden", "");
  std::filesystem::create_directory(path("SUB"));
  std::filesystem::create_directory(path("sub.old"));
  make_file("SUB/inner.dbf", "");
  const std::vector<ListCase> cases = {
      {"*.dbf", "", {"A.DBF", "b.dbf"}},
      {"*.DBF", "D", {"A.DBF", "b.dbf"}},
      {"*.*", "", {".hidden", "A.DBF", "README", "b.dbf", "c.ntx"}},
      {"", "", {".hidden", "A.DBF", "README", "b.dbf", "c.ntx"}},
      {"*", "D", {".", "..", ".hidden", "A.DBF", "README", "SUB", "b.dbf", "c.ntx", "sub.old"}},
      {"*.", "D", {"README", "SUB"}},
      {"sub.*", "D", {"SUB", "sub.old"}},
      {"sub.*", "HS", {}},  // hidden and system change nothing
      {"?.dbf", "", {"A.DBF", "b.dbf"}},
      {"SUB/*.dbf", "", {"inner.dbf"}},
      {"SUB/", "D", {".", "..", "inner.dbf"}},
      {"nodir/*.*", "D", {}},
  };
  for (const ListCase& c : cases) {
    EXPECT_EQ(names(run("DIRECTORY", {Value(path(c.mask)), Value(c.attributes)})), c.expected)
        << c.mask << " " << c.attributes;
  }
}

TEST_F(Directories, RowsHoldSizeDateTimeAndAttributes) {
  make_file("data.dbf", "12345");
  std::filesystem::create_directory(path("sub"));
  make_file("ro.txt", "");
  ::chmod(path("ro.txt").c_str(), 0444);
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 7;
  tm.tm_hour = 13;
  tm.tm_min = 5;
  tm.tm_sec = 9;
  // Lets mktime work out whether summer time applies, so that the listing shows 13:05:09 in any
  // time zone.
  tm.tm_isdst = -1;
  const std::time_t when = std::mktime(&tm);
  std::filesystem::last_write_time(
      path("data.dbf"), std::filesystem::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(when)));

  const Value rows = run("DIRECTORY", {Value(path("*.*")), Value("D")});
  // Must hold before the rows are indexed below: the dot entries take positions 0 and 1, so
  // data.dbf is row 2.
  ASSERT_EQ(names(rows), (Names{".", "..", "data.dbf", "ro.txt", "sub"}));
  const Array& file = rows.arr().items[2].arr();
  ASSERT_EQ(file.size(), 5u);
  EXPECT_EQ(file.at1(2).num(), 5);
  EXPECT_EQ(file.at1(3).date(), Date::from_ymd(2024, 3, 7));
  EXPECT_EQ(file.at1(4).str(), "13:05:09");
  EXPECT_EQ(file.at1(5).str(), "");
  EXPECT_EQ(rows.arr().items[3].arr().at1(5).str(), "R");
  EXPECT_EQ(rows.arr().items[4].arr().at1(5).str(), "D");
  EXPECT_EQ(rows.arr().items[4].arr().at1(2).num(), 0);
}

// The root has no parent to go up to, so no row may be named "..".
TEST_F(Directories, NoDotEntriesAtTheRoot) {
  const Value rows = run("DIRECTORY", {Value("/*.*"), Value("D")});
  for (const Value& row : rows.arr().items) {
    EXPECT_NE(row.arr().at1(1).str(), "..");
  }
}

TEST_F(Directories, RecursiveListingNamesThePathBelow) {
  std::filesystem::create_directories(path("a/b"));
  make_file("top.txt", "");
  make_file("a/one.txt", "");
  make_file("a/one.dbf", "");
  make_file("a/b/two.TXT", "");
  // A link back up is listed as a directory but not entered.
  std::filesystem::create_directory_symlink(dir(), path("a/b/loop"));
  // Each name is built on the directory part of the mask, so a full path gives full paths and the
  // bare *.dbf further down gives a/one.dbf. Rows are ordered by the whole path, which puts
  // a/b/two.TXT before a/one.txt.
  EXPECT_EQ(names(run("DIRECTORYRECURSE", {Value(path("*.txt"))})),
            (Names{path("a/b/two.TXT"), path("a/one.txt"), path("top.txt")}));
  EXPECT_EQ(names(run("DIRECTORYRECURSE", {Value(path("a/*")), Value("D")})),
            (Names{path("a/b"), path("a/b/loop"), path("a/b/two.TXT"), path("a/one.dbf"), path("a/one.txt")}));
  CurrentDir cd(dir());
  EXPECT_EQ(names(run("DIRECTORYRECURSE", {Value("*.dbf")})), (Names{"a/one.dbf"}));
}

// The steps build on each other: new is made, entered, left again, filled, emptied and removed. A
// missing parent gives 3 from MAKEDIR, and a missing target gives 2 from DIRCHANGE.
TEST_F(Directories, MakeChangeAndRemove) {
  CurrentDir cd(dir());
  EXPECT_EQ(num("MAKEDIR", {Value("new")}), 0);
  EXPECT_EQ(num("MAKEDIR", {Value("missing/new")}), 3);
  EXPECT_EQ(ferror(), 3);
  EXPECT_EQ(num("DIRCHANGE", {Value("new")}), 0);
  // dir() already ends with a separator, so the name is simply appended.
  std::string here = dir() + "new";
  EXPECT_EQ(run("CURDIR", {}).str(), here.substr(1));  // no leading separator
  EXPECT_EQ(num("DIRCHANGE", {Value("nowhere")}), 2);
  // Back to the test directory, so that the relative names below resolve there again.
  EXPECT_EQ(num("DIRCHANGE", {Value("..")}), 0);
  make_file("new/x", "");
  EXPECT_NE(num("DIRREMOVE", {Value("new")}), 0);  // not empty
  std::filesystem::remove(path("new/x"));
  EXPECT_EQ(num("DIRREMOVE", {Value("new")}), 0);
  // A success clears the code left by the refused removal.
  EXPECT_EQ(ferror(), 0);
  EXPECT_FALSE(exists("new"));
}

// Real amounts differ between machines, so only their sign is checked. A path that does not exist
// and an unknown MEMORY selector both give 0.
TEST_F(Directories, DiskSpaceAndMemoryArePlausible) {
  EXPECT_GT(num("DISKSPACE", {Value(dir())}), 0);
  EXPECT_GT(num("DISKSPACE", {}), 0);
  EXPECT_EQ(num("DISKSPACE", {Value(path("nodir/x"))}), 0);
  EXPECT_GT(num("MEMORY", {Value(0)}), 0);
  EXPECT_EQ(num("MEMORY", {Value(7)}), 0);
}

}  // namespace
}  // namespace xb::io
